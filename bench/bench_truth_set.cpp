// Cut-out edges against a true alpha. Hand-cut photographs with a real alpha (tuxpaint's
// stamps) are enlarged on premultiplied colours and composited over real photos at 3000 × 2250;
// each composite is cut out through the tools' own path, by the component as it is and by the
// model's published pipeline alone, in the same run (the published pipeline reuses the first
// pass's output, so each composite costs the network only what the component spends on it).
// Printed per subject, with means, medians and ratios: SAD, MSE in the edge band, gradient
// error, and the fringe (colour error in the band over white). Then, on real photos without a
// true alpha, how well the opaque body agrees with the published pipeline's (IoU of α > 127).
//
// Data: bench/install-truth-set (tuxpaint-stamps-default, mate-backgrounds, ukui-wallpapers).
// VEXLORA_TRUTH_NETWORK_CACHE=dir keeps the network's outputs there between runs (for tuning
// the edge stage without paying the passes again); VEXLORA_TRUTH_EDGES changes the component's
// rule (see component_edges); VEXLORA_TRUTH_SAVE=dir writes each composite and its alphas there;
// VEXLORA_TRUTH_ONLY=a,b measures only the subjects so named.
// The column bg_% is how much of the background photo alone the published pipeline takes for a
// subject. Also printed: the subject-colour estimate's time on each composite and on a 12-megapixel
// one. VEXLORA_TRUTH_BOX=N measures the cut-out inside the user's box instead (each subject's true
// box widened by 5 % of its size on each side, the automatic cut-out fused where it is surer by
// more than N; above 255 never), on a fresh picture (box pass, automatic pass, edge stage) and
// after an automatic cut-out of the same picture (box pass fused with the kept cut-out, edge
// stage): SAD against the published pipeline, IoU (α > 127) against the true alpha, and the time of
// each against a bare pass plus the edge stage (the second look off), in one run.
// VEXLORA_TRUTH_BOX_RULES=1 prints the quality figures of other box margins, squarings and
// fusions on the same composites (with the network cache, the passes are paid once);
// VEXLORA_TRUTH_BOX_TABLE=1 the best any choice between the box pass's and the kept cut-out's
// alpha could do, bucket by bucket of the pair, chosen on the truth set itself.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/png.h"
#include "imaging/subject_colours.h"
#include "imaging/working_image.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/kept_mask.h"
#include "segmentation/network_cache.h"
#include "support/peak_memory.h"
#include "tools/background.h"

namespace vexlora {
namespace {

constexpr int FRAME_WIDTH = 3000;
constexpr int FRAME_HEIGHT = 2250;
constexpr double ENLARGEMENT = 3.0;
const char* const STAMPS = "/usr/share/tuxpaint/stamps/";
const char* const BACKGROUNDS = "/usr/share/backgrounds/";

struct Subject {
    const char* stamp;       // under STAMPS
    const char* background;  // under BACKGROUNDS
};

// Photographs with soft or thin edges (ropes, stems, frames, ladders, glass, stands, fuzz), over
// photos without a salient object of their own (those are the real-photo set below: a subject
// lost to the background's own is no edge the edge stage could mend).
const Subject SUBJECTS[] = {
    {"vehicles/flight/balloon360.png", "mate/nature/Storm.jpg"},
    {"household/tools/cementmixer.png", "mate/nature/Garden.jpg"},
    {"vehicles/wheel_tractor.png", "mate/nature/GreenMeadow.jpg"},
    {"vehicles/emergency/firetruck.png", "city.png"},
    {"vehicles/construction/dumper.png", "mate/nature/Dune.jpg"},
    {"people/fireman240a.png", "mate/nature/Wood.jpg"},
    {"food/fruit/Cherry_Stella.png", "mate/nature/Blinds.jpg"},
    {"food/fruit/Strawberry2.png", "mate/nature/RainDrops.jpg"},
    {"household/Lightbulb.png", "desert.png"},
    {"food/spices/ginger.png", "mate/nature/Storm.jpg"},
    {"hobbies/music/percussion/drumkit.png", "mate/nature/Wood.jpg"},
    {"town/monuments/inukshuk-photo.png", "mate/nature/GreenMeadow.jpg"},
    {"vehicles/flight/planes/747.png", "mate/nature/Dune.jpg"},
    {"food/fruit/orange_seville.png", "mate/nature/Wood.jpg"},
    {"vehicles/garbagetruck.png", "city.png"},
    {"household/tools/spade.png", "mate/nature/Blinds.jpg"},
    {"people/toys/grannysmith.png", "mate/nature/RainDrops.jpg"},
    {"vehicles/race/indycar.png", "desert.png"},
};

// Real photos without a true alpha: the opaque body must agree with the published pipeline's.
const char* const REAL_PHOTOS[] = {"mate/nature/LadyBird.jpg", "mate/nature/TwoWings.jpg",
                                   "mate/nature/YellowFlower.jpg", "mate/nature/FreshFlower.jpg"};

volatile int benchmark_sink = 0;

double seconds_since(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

// ---- the composites ----------------------------------------------------------------------

struct Composite {
    QImage photo;       // the subject over the background, opaque
    cv::Mat alpha;      // the true alpha, CV_8U
    QImage over_white;  // the true subject over white
};

cv::Mat premultiplied_float(const QImage& rgba) {
    cv::Mat f;
    const_mat_view(rgba).convertTo(f, CV_32FC4, 1.0 / 255.0);
    f.forEach<cv::Vec4f>([](cv::Vec4f& p, const int*) {
        p[0] *= p[3];
        p[1] *= p[3];
        p[2] *= p[3];
    });
    return f;
}

// The background photo scaled to cover the frame and cropped at the centre, as float RGB.
cv::Mat background_frame(const QString& path) {
    const QImage picture = decode_image_file(path);
    const double scale =
        std::max(double(FRAME_WIDTH) / picture.width(), double(FRAME_HEIGHT) / picture.height());
    cv::Mat scaled;
    cv::resize(
        const_mat_view(picture), scaled,
        cv::Size(int(std::ceil(picture.width() * scale)), int(std::ceil(picture.height() * scale))),
        0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    const cv::Rect centre((scaled.cols - FRAME_WIDTH) / 2, (scaled.rows - FRAME_HEIGHT) / 2,
                          FRAME_WIDTH, FRAME_HEIGHT);
    cv::Mat frame;
    scaled(centre).convertTo(frame, CV_32FC4, 1.0 / 255.0);
    return frame;
}

QImage to_image(const cv::Mat& rgba_float) {
    QImage image = allocate_working_image(rgba_float.cols, rgba_float.rows);
    cv::Mat view = mat_view(image);
    rgba_float.convertTo(view, CV_8UC4, 255.0);
    return image;
}

Composite compose(const Subject& subject, int index) {
    const QImage stamp = decode_image_file(QString::fromLatin1(STAMPS) + subject.stamp);
    const double scale = std::min(
        {ENLARGEMENT, 0.85 * FRAME_WIDTH / stamp.width(), 0.85 * FRAME_HEIGHT / stamp.height()});
    const cv::Size size(int(std::lround(stamp.width() * scale)),
                        int(std::lround(stamp.height() * scale)));
    cv::Mat enlarged;
    cv::resize(premultiplied_float(stamp), enlarged, size, 0, 0, cv::INTER_CUBIC);
    enlarged.forEach<cv::Vec4f>([](cv::Vec4f& p, const int*) {
        p[3] = std::clamp(p[3], 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            p[c] = std::clamp(p[c], 0.0f, p[3]);
        }
    });
    // Places differ between subjects, always inside the frame.
    const int x = int((FRAME_WIDTH - size.width) * (0.2 + 0.6 * ((index * 7) % 5) / 4.0));
    const int y = int((FRAME_HEIGHT - size.height) * (0.3 + 0.5 * ((index * 3) % 4) / 3.0));

    cv::Mat photo = background_frame(QString::fromLatin1(BACKGROUNDS) + subject.background);
    cv::Mat white(photo.size(), CV_32FC4, cv::Scalar(1, 1, 1, 1));
    cv::Mat alpha = cv::Mat::zeros(photo.size(), CV_32F);
    for (int row = 0; row < size.height; ++row) {
        const auto* s = enlarged.ptr<cv::Vec4f>(row);
        auto* p = photo.ptr<cv::Vec4f>(y + row) + x;
        auto* w = white.ptr<cv::Vec4f>(y + row) + x;
        float* a = alpha.ptr<float>(y + row) + x;
        for (int col = 0; col < size.width; ++col) {
            const float keep = 1.0f - s[col][3];
            for (int c = 0; c < 3; ++c) {
                p[col][c] = s[col][c] + p[col][c] * keep;
                w[col][c] = s[col][c] + keep;
            }
            p[col][3] = 1.0f;
            a[col] = s[col][3];
        }
    }
    Composite composite;
    composite.photo = to_image(photo);
    composite.over_white = to_image(white);
    alpha.convertTo(composite.alpha, CV_8U, 255.0);
    return composite;
}

// ---- the measures ------------------------------------------------------------------------

struct Measures {
    double sad = 0;       // Σ|α − α*| / 1000, α in 0..1
    double band_mse = 0;  // mean (α − α*)² in the edge band, × 1000
    double gradient = 0;  // Σ (|∇α| − |∇α*|)² / 1000, Gaussian derivatives σ = 1.4
    double fringe = 0;    // mean |colour − true colour| in the band over white, in levels
};

cv::Mat alpha_of(const QImage& cut_out) {
    cv::Mat alpha;
    cv::extractChannel(const_mat_view(cut_out), alpha, 3);
    return alpha;
}

// The true alpha's partial pixels dilated by 8 px.
cv::Mat edge_band(const cv::Mat& truth) {
    cv::Mat partial = (truth > 0) & (truth < 255);
    cv::Mat band;
    cv::dilate(partial, band, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(17, 17)));
    return band;
}

// The gradient magnitude with first derivatives of a Gaussian (σ = 1.4), the kernel of unit
// L2 norm as in the matting benchmarks.
cv::Mat gradient_magnitude(const cv::Mat& alpha) {
    const double sigma = 1.4;
    const int radius = int(std::ceil(3 * sigma));
    cv::Mat g(1, 2 * radius + 1, CV_64F);
    cv::Mat dg(1, 2 * radius + 1, CV_64F);
    for (int i = -radius; i <= radius; ++i) {
        const double v = std::exp(-i * i / (2 * sigma * sigma));
        g.at<double>(i + radius) = v;
        dg.at<double>(i + radius) = -i / (sigma * sigma) * v;
    }
    const double norm = cv::norm(g) * cv::norm(dg);
    dg /= norm;
    cv::Mat a;
    alpha.convertTo(a, CV_32F, 1.0 / 255.0);
    cv::Mat gx;
    cv::Mat gy;
    cv::sepFilter2D(a, gx, CV_32F, dg, g, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    cv::sepFilter2D(a, gy, CV_32F, g, dg, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    cv::Mat magnitude;
    cv::magnitude(gx, gy, magnitude);
    return magnitude;
}

Measures measure(const cv::Mat& alpha, const QImage& over_white, const Composite& truth,
                 const cv::Mat& band, const cv::Mat& truth_gradient) {
    Measures m;
    cv::Mat a;
    cv::Mat t;
    alpha.convertTo(a, CV_32F, 1.0 / 255.0);
    truth.alpha.convertTo(t, CV_32F, 1.0 / 255.0);
    cv::Mat difference = a - t;
    m.sad = cv::norm(difference, cv::NORM_L1) / 1000.0;
    const double band_pixels = std::max(1, cv::countNonZero(band));
    m.band_mse = cv::norm(difference, cv::NORM_L2SQR, band) / band_pixels * 1000.0;
    cv::Mat gradient_difference = gradient_magnitude(alpha) - truth_gradient;
    m.gradient = cv::norm(gradient_difference, cv::NORM_L2SQR) / 1000.0;
    cv::Mat ours;
    cv::Mat theirs;
    cv::cvtColor(const_mat_view(over_white), ours, cv::COLOR_RGBA2RGB);
    cv::cvtColor(const_mat_view(truth.over_white), theirs, cv::COLOR_RGBA2RGB);
    m.fringe = cv::norm(ours, theirs, cv::NORM_L1, band) / (3.0 * band_pixels);
    return m;
}

// ---- the network, recorded ---------------------------------------------------------------

QString model_path() {
    return IsNetSegmenter(QCoreApplication::applicationDirPath()).model_path();
}

// Runs the process's network, or reads its output from the cache folder when set.
std::vector<float> network_pass(std::vector<float>& input, int side, Cancellation* cancel) {
    const QString cache = qEnvironmentVariable("VEXLORA_TRUTH_NETWORK_CACHE");
    QString file;
    if (!cache.isEmpty()) {
        const QByteArray key = QCryptographicHash::hash(
            QByteArray::fromRawData(reinterpret_cast<const char*>(input.data()),
                                    qsizetype(input.size() * sizeof(float))),
            QCryptographicHash::Sha1);
        file = QDir(cache).filePath(QString::fromLatin1(key.toHex()) + QStringLiteral(".f32"));
        QFile kept(file);
        if (kept.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = kept.readAll();
            std::vector<float> output(bytes.size() / sizeof(float));
            std::memcpy(output.data(), bytes.constData(), output.size() * sizeof(float));
            return output;
        }
    }
    std::vector<float> output = NetworkCache::instance().forward(model_path(), input, side, cancel);
    if (!file.isEmpty()) {
        QDir().mkpath(QFileInfo(file).path());
        QFile kept(file);
        if (kept.open(QIODevice::WriteOnly)) {
            kept.write(reinterpret_cast<const char*>(output.data()),
                       qint64(output.size() * sizeof(float)));
        }
    }
    return output;
}

// Keeps every pass's output; the first is the whole picture's (the published pipeline's).
struct RecordedNetwork {
    std::vector<std::vector<float>> outputs;
    double seconds = 0;

    ForwardPass recording() {
        return [this](std::vector<float>& input, int side, Cancellation* cancel) {
            QElapsedTimer timer;
            timer.start();
            outputs.push_back(network_pass(input, side, cancel));
            seconds += seconds_since(timer);
            return outputs.back();
        };
    }
    // Every pass again in order, without the network.
    ForwardPass replaying_all() {
        return [this, next = size_t(0)](std::vector<float>&, int, Cancellation*) mutable {
            return outputs.at(std::min(next++, outputs.size() - 1));
        };
    }
    // The first pass again, without the network.
    ForwardPass replaying_first() {
        return [this](std::vector<float>&, int, Cancellation*) { return outputs.at(0); };
    }
};

struct Cut {
    cv::Mat alpha;
    QImage over_white;
    double seconds = 0;
};

// Through the tools' own path: the cut-out, then the colour tool on the kept mask.
Cut cut_through_tools(std::shared_ptr<ForegroundSegmenter> component, const QImage& photo) {
    KeptMaskSegmenter kept(std::move(component));
    Cut cut;
    QElapsedTimer timer;
    timer.start();
    cut.alpha = alpha_of(cut_out(kept, photo));
    cut.seconds = seconds_since(timer);
    cut.over_white = background_colored(kept, photo, Qt::white);
    return cut;
}

EdgeStage published_only() {
    return EdgeStage::published_pipeline();
}

// The component's edge stage, as built, or changed by VEXLORA_TRUTH_EDGES
// ("gain=1.5,margin=0.2,...") to try another rule on the same composites.
EdgeStage component_edges() {
    EdgeStage edges;
    for (const QString& item : qEnvironmentVariable("VEXLORA_TRUTH_EDGES").split(u',')) {
        const QStringList pair = item.split(u'=');
        if (pair.size() != 2) {
            continue;
        }
        const QString& key = pair[0];
        const double value = pair[1].toDouble();
        if (key == u"second")
            edges.second_look = value != 0;
        if (key == u"strays")
            edges.clear_strays = value != 0;
        if (key == u"colours")
            edges.subject_colours = value != 0;
        if (key == u"alpha")
            edges.rule.subject_alpha = int(value);
        if (key == u"margin")
            edges.rule.margin = value;
        if (key == u"gain")
            edges.rule.least_gain = value;
        if (key == u"aspect")
            edges.rule.widest_aspect = value;
        if (key == u"part")
            edges.rule.least_part = value;
        if (key == u"agree")
            edges.rule.most_disagreement = value;
        if (key == u"large")
            edges.windows.large = int(value);
        if (key == u"small")
            edges.windows.small = int(value);
        if (key == u"boxmargin")
            edges.box.margin = value;
        if (key == u"boxaspect")
            edges.box.widest_aspect = value;
        if (key == u"matte")
            edges.matte = edges.matte_in_box = value != 0;
        if (key == u"mattebox")
            edges.matte_in_box = value != 0;
        if (key == u"grabcut")
            edges.matting.grabcut = value != 0;
        if (key == u"perpart")
            edges.matting.cut.per_part = value != 0;
        if (key == u"cutscale")
            edges.matting.cut.scale = value;
        if (key == u"flipratio")
            edges.matting.cut.background_colour_ratio = value;
        if (key == u"flipbelow")
            edges.matting.cut.flip_below = int(value);
        if (key == u"flipped")
            edges.matting.cut.most_flipped = value;
        if (key == u"holes")
            edges.matting.interior_holes = value != 0;
        if (key == u"unknowns")
            edges.matting.most_unknowns = value;
        if (key == u"finest")
            edges.matting.finest_scale = value;
        if (key == u"eps")
            edges.matting.solve.epsilon = value;
        if (key == u"tol")
            edges.matting.solve.tolerance = value;
        if (key == u"iterations")
            edges.matting.solve.most_iterations = int(value);
        if (key == u"radius")
            edges.matting.subject.radius = edges.matting.background.radius = value;
        if (key == u"boxsure")
            edges.matting.box_sure_subject = int(value);
    }
    return edges;
}

// The automatic cut-out's alpha as published and as the component's edge stage leaves it
// (without the colour estimate), for the box rules to be scored against.
struct AutomaticAlphas {
    cv::Mat published;
    cv::Mat component;
};

AutomaticAlphas automatic_alphas(const QString& dir, const QImage& photo) {
    EdgeStage no_colours = component_edges();
    no_colours.subject_colours = false;
    return {
        alpha_of(
            IsNetSegmenter(dir, network_pass, published_only()).cut_out_foreground(photo, nullptr)),
        alpha_of(IsNetSegmenter(dir, network_pass, no_colours).cut_out_foreground(photo, nullptr))};
}

// The share of a background photo alone that the published pipeline takes for a subject: a
// composite over a background with a salient object of its own measures the network's choice
// of subject, not the subject's edges.
double background_salience(const char* background) {
    static std::map<std::string, double> known;
    const auto found = known.find(background);
    if (found != known.end()) {
        return found->second;
    }
    const QImage photo = to_image(background_frame(QString::fromLatin1(BACKGROUNDS) + background));
    RecordedNetwork network;
    IsNetSegmenter published(QCoreApplication::applicationDirPath(), network.recording(),
                             published_only());
    const cv::Mat alpha = alpha_of(published.cut_out_foreground(photo, nullptr));
    const double share = cv::countNonZero(alpha > 127) / double(alpha.total());
    known.emplace(background, share);
    return share;
}

// VEXLORA_TRUTH_SAVE=dir writes each composite with the true and both cut alphas, to look at.
void save_for_inspection(const QString& name, const Composite& truth, const cv::Mat& ours,
                         const cv::Mat& published, const cv::Mat& matted = cv::Mat()) {
    const QString dir = qEnvironmentVariable("VEXLORA_TRUTH_SAVE");
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(dir);
    const auto save = [&](const QString& suffix, const QImage& image) {
        QFile file(QDir(dir).filePath(name + suffix));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(encode_png(image));
        }
    };
    const auto grey = [](const cv::Mat& alpha) {
        QImage image = allocate_working_image(alpha.cols, alpha.rows);
        cv::Mat view = mat_view(image);
        cv::cvtColor(alpha, view, cv::COLOR_GRAY2RGBA);
        return image;
    };
    save(QStringLiteral("_photo.png"), truth.photo);
    save(QStringLiteral("_truth.png"), grey(truth.alpha));
    save(QStringLiteral("_ours.png"), grey(ours));
    save(QStringLiteral("_published.png"), grey(published));
    if (!matted.empty()) {
        save(QStringLiteral("_matted.png"), grey(matted));
    }
}

// ---- the report --------------------------------------------------------------------------

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

QString short_name(const char* stamp) {
    return QFileInfo(QString::fromLatin1(stamp)).completeBaseName();
}

bool data_installed() {
    bool ok = true;
    for (const Subject& subject : SUBJECTS) {
        for (const QString& path : {QString::fromLatin1(STAMPS) + subject.stamp,
                                    QString::fromLatin1(BACKGROUNDS) + subject.background}) {
            if (!QFile::exists(path)) {
                std::printf("missing %s\n", qPrintable(path));
                ok = false;
            }
        }
    }
    return ok;
}

double load_average() {
    double load = 0;
    FILE* file = std::fopen("/proc/loadavg", "r");
    if (file) {
        if (std::fscanf(file, "%lf", &load) != 1) {
            load = 0;
        }
        std::fclose(file);
    }
    return load;
}

cv::Rect true_box_widened(const cv::Mat& alpha, double share) {
    cv::Mat points;
    cv::findNonZero(alpha, points);
    const cv::Rect box = cv::boundingRect(points);
    const int dx = int(std::lround(box.width * share));
    const int dy = int(std::lround(box.height * share));
    return cv::Rect(box.x - dx, box.y - dy, box.width + 2 * dx, box.height + 2 * dy) &
           cv::Rect(0, 0, alpha.cols, alpha.rows);
}

double iou_over_127(const cv::Mat& a, const cv::Mat& b) {
    const cv::Mat x = a > 127;
    const cv::Mat y = b > 127;
    return cv::countNonZero(x & y) / double(std::max(1, cv::countNonZero(x | y)));
}

// The figures of one way to reach the box cut-out, over the subjects.
struct BoxFigures {
    std::vector<double> sad;
    std::vector<double> ratio;
    std::vector<double> iou;
    std::vector<double> time;
    double worst_iou = 1;
    double seconds = 0;

    void add(const cv::Mat& alpha, const cv::Mat& truth, double published_sad, double spent) {
        cv::Mat a;
        cv::Mat t;
        alpha.convertTo(a, CV_32F, 1.0 / 255.0);
        truth.convertTo(t, CV_32F, 1.0 / 255.0);
        sad.push_back(cv::norm(a - t, cv::NORM_L1) / 1000.0);
        ratio.push_back(sad.back() / published_sad);
        iou.push_back(iou_over_127(alpha, truth));
        time.push_back(spent);
        worst_iou = std::min(worst_iou, iou.back());
        seconds += spent;
    }
    void print(const char* name, const std::vector<double>& published_sad, double bare) const {
        std::printf(
            "%s: mean SAD %.2f against %.2f: %.3f; median %.2f against %.2f: %.3f; worst "
            "subject %.3f; lowest IoU %.4f; %.1f s against %.1f s: %.3f\n",
            name, mean(sad), mean(published_sad), mean(sad) / mean(published_sad), median(sad),
            median(published_sad), median(sad) / median(published_sad),
            *std::max_element(ratio.begin(), ratio.end()), worst_iou, seconds, bare,
            seconds / bare);
    }
};

// The cut-out inside the box in the two cases the tools meet: on a fresh picture (the box pass,
// an automatic pass to fuse, the edge stage) and after an automatic cut-out of the same picture
// (the box pass fused with the kept cut-out, the edge stage; that cut-out is not timed). The
// time each is compared with is one bare pass plus the edge stage (the automatic cut-out with
// the second look off).
int run_box(int surer_by) {
    const QString dir = QCoreApplication::applicationDirPath();
    NetworkCache::instance().load(model_path());
    std::printf("load average at start: %.2f; the automatic cut-out fused where surer by > %d\n",
                load_average(), surer_by);
    std::printf("%-16s %8s | %8s %6s %6s %6s | %8s %6s %6s %6s | %6s\n", "subject", "SAD_pub",
                "SAD", "ratio", "IoU", "s", "SAD", "ratio", "IoU", "s", "bare_s");
    std::printf("%-16s %8s | %29s | %29s |\n", "", "", "fresh picture", "after a cut-out");
    std::vector<double> published_sad;
    BoxFigures fresh;
    BoxFigures after_cut_out;
    double bare_seconds = 0;
    int index = 0;
    for (const Subject& subject : SUBJECTS) {
        const Composite truth = compose(subject, index++);
        // Today's automatic single pass (the published pipeline), and the time of a bare pass
        // with the edge stage.
        RecordedNetwork network;
        EdgeStage bare = component_edges();
        bare.second_look = false;
        const Cut bare_cut = cut_through_tools(
            std::make_shared<IsNetSegmenter>(dir, network.recording(), bare), truth.photo);
        const Cut published = cut_through_tools(
            std::make_shared<IsNetSegmenter>(dir, network.replaying_first(), published_only()),
            truth.photo);
        cv::Mat truth_float;
        truth.alpha.convertTo(truth_float, CV_32F, 1.0 / 255.0);
        cv::Mat published_float;
        published.alpha.convertTo(published_float, CV_32F, 1.0 / 255.0);
        published_sad.push_back(cv::norm(published_float - truth_float, cv::NORM_L1) / 1000.0);
        bare_seconds += bare_cut.seconds;

        EdgeStage edges = component_edges();
        edges.box.automatic_surer_by = surer_by;
        const cv::Rect box = true_box_widened(truth.alpha, 0.05);
        const PixelRectangle user_box{box.x, box.y, box.width, box.height};
        const auto timed_box_cut_out = [&](KeptMaskSegmenter& segmenter, BoxFigures& figures) {
            QElapsedTimer timer;
            timer.start();
            const cv::Mat alpha = alpha_of(cut_out_in_box(segmenter, truth.photo, user_box));
            figures.add(alpha, truth.alpha, published_sad.back(), seconds_since(timer));
        };
        KeptMaskSegmenter on_fresh(std::make_shared<IsNetSegmenter>(dir, network_pass, edges));
        timed_box_cut_out(on_fresh, fresh);
        KeptMaskSegmenter on_cut_out(std::make_shared<IsNetSegmenter>(dir, network_pass, edges));
        benchmark_sink = cut_out(on_cut_out, truth.photo).width();
        timed_box_cut_out(on_cut_out, after_cut_out);
        std::printf("%-16s %8.2f | %8.2f %6.3f %6.4f %6.2f | %8.2f %6.3f %6.4f %6.2f | %6.2f\n",
                    qPrintable(short_name(subject.stamp)), published_sad.back(), fresh.sad.back(),
                    fresh.ratio.back(), fresh.iou.back(), fresh.time.back(),
                    after_cut_out.sad.back(), after_cut_out.ratio.back(), after_cut_out.iou.back(),
                    after_cut_out.time.back(), bare_cut.seconds);
        std::fflush(stdout);
    }
    fresh.print("fresh picture", published_sad, bare_seconds);
    after_cut_out.print("after a cut-out", published_sad, bare_seconds);
    std::printf("load average at end: %.2f\n", load_average());
    return 0;
}

// ---- box rules, tried on the same passes -----------------------------------------------------

// One way to make the cut-out inside the box: which box pass (its margin and squaring), what it
// is fused with, and how.
struct BoxTrial {
    const char* name;
    double margin;
    double aspect;
    // 0: nothing; 1: the published pipeline's mask (a fresh automatic pass); 2: the component's
    // own cut-out (a kept mask); 3: a second box pass at `other_margin`.
    int fused_with;
    BoxPassRule rule;
    double other_margin = 0;
};

struct BoxTrialScore {
    std::vector<double> sad;
    std::vector<double> ratio;
    double worst_iou = 1;
};

// The box pass alone, before the edge stage: 0 outside the box.
cv::Mat bare_box_pass(const QImage& photo, const cv::Rect& box, double margin, double aspect) {
    EdgeStage edges = EdgeStage::published_pipeline();
    edges.box.margin = margin;
    edges.box.widest_aspect = aspect;
    edges.box.automatic_surer_by = 256;
    IsNetSegmenter segmenter(QCoreApplication::applicationDirPath(), network_pass, edges);
    return alpha_of(
        segmenter.cut_out_in_box(photo, QRect(box.x, box.y, box.width, box.height), nullptr));
}

// VEXLORA_TRUTH_BOX_RULES=1: every trial's figures on the same composites (with
// VEXLORA_TRUTH_NETWORK_CACHE the passes are paid once). Quality only; the times are run_box's.
int run_box_rules() {
    const QString dir = QCoreApplication::applicationDirPath();
    NetworkCache::instance().load(model_path());
    const auto rule = [](int surer_by) {
        BoxPassRule r;
        r.automatic_surer_by = surer_by;
        return r;
    };
    const std::vector<BoxTrial> trials = {
        {"box alone m.05", 0.05, 2.0, 0, rule(256)},
        {"box alone m.075", 0.075, 2.0, 0, rule(256)},
        {"box alone m.10", 0.10, 2.0, 0, rule(256)},
        {"box alone m.15", 0.15, 2.0, 0, rule(256)},
        {"box alone m.20", 0.20, 2.0, 0, rule(256)},
        {"box alone m.30", 0.30, 2.0, 0, rule(256)},
        {"box alone m.10 a1.25", 0.10, 1.25, 0, rule(256)},
        {"box alone m.10 a1.5", 0.10, 1.5, 0, rule(256)},
        {"box alone m.15 a1.5", 0.15, 1.5, 0, rule(256)},
        {"box alone m.10 square", 0.10, 1.0, 0, rule(256)},
        {"box alone m.20 square", 0.20, 1.0, 0, rule(256)},
        {"box alone m.10 as is", 0.10, 0.0, 0, rule(256)},
        {"fresh surer>0 m.05", 0.05, 2.0, 1, rule(0)},
        {"fresh surer>0 m.075", 0.075, 2.0, 1, rule(0)},
        {"fresh surer>0 m.10", 0.10, 2.0, 1, rule(0)},
        {"fresh surer>50 m.10", 0.10, 2.0, 1, rule(50)},
        {"kept surer>0 m.05", 0.05, 2.0, 2, rule(0)},
        {"kept surer>0 m.075", 0.075, 2.0, 2, rule(0)},
        {"kept surer>0 m.10", 0.10, 2.0, 2, rule(0)},
        {"kept surer>50 m.10", 0.10, 2.0, 2, rule(50)},
        {"kept surer>100 m.10", 0.10, 2.0, 2, rule(100)},
        {"kept surer>0 m.20", 0.20, 2.0, 2, rule(0)},
        {"kept surer>0 m.10 a1.5", 0.10, 1.5, 2, rule(0)},
        {"kept surer>0 m.15 a1.5", 0.15, 1.5, 2, rule(0)},
        {"kept surer>0 m.10 square", 0.10, 1.0, 2, rule(0)},
        {"kept surer>0 m.20 square", 0.20, 1.0, 2, rule(0)},
        {"box m.10 + box m.30", 0.10, 2.0, 3, rule(0), 0.30},
        {"box m.05 + box m.20", 0.05, 2.0, 3, rule(0), 0.20},
        {"box m.10 + box m.20", 0.10, 2.0, 3, rule(0), 0.20},
    };
    std::vector<BoxTrialScore> scores(trials.size());
    std::vector<double> published_sad;
    int index = 0;
    for (const Subject& subject : SUBJECTS) {
        const Composite truth = compose(subject, index++);
        const cv::Rect box = true_box_widened(truth.alpha, 0.05);
        const cv::Rect frame(0, 0, truth.alpha.cols, truth.alpha.rows);
        const AutomaticAlphas automatic = automatic_alphas(dir, truth.photo);
        const cv::Mat& published = automatic.published;
        const cv::Mat& component = automatic.component;
        const auto stray_rule = component_edges().rule;
        cv::Mat truth_float;
        truth.alpha.convertTo(truth_float, CV_32F, 1.0 / 255.0);
        const auto sad_of = [&](const cv::Mat& alpha) {
            cv::Mat a;
            alpha.convertTo(a, CV_32F, 1.0 / 255.0);
            return cv::norm(a - truth_float, cv::NORM_L1) / 1000.0;
        };
        const double p_sad = sad_of(published);
        published_sad.push_back(p_sad);
        std::map<std::pair<double, double>, cv::Mat> passes;
        const auto pass = [&](double margin, double aspect) -> const cv::Mat& {
            auto& m = passes[{margin, aspect}];
            if (m.empty()) {
                m = bare_box_pass(truth.photo, box, margin, aspect);
            }
            return m;
        };
        std::printf("%-16s pub %7.2f |", qPrintable(short_name(subject.stamp)), p_sad);
        for (size_t t = 0; t < trials.size(); ++t) {
            const BoxTrial& trial = trials[t];
            const cv::Mat& seen = pass(trial.margin, trial.aspect);
            cv::Mat other;
            if (trial.fused_with == 1) {
                other = published;
            } else if (trial.fused_with == 2) {
                other = component;
            } else if (trial.fused_with == 3) {
                other = pass(trial.other_margin, trial.aspect);
            }
            cv::Mat alpha = fused_box_pass(truth.alpha.size(), box, seen, frame, other, trial.rule);
            clear_stray_alpha(alpha, SEGMENTATION_INPUT_SIZE, stray_rule);
            const double sad = sad_of(alpha);
            scores[t].sad.push_back(sad);
            scores[t].ratio.push_back(sad / p_sad);
            scores[t].worst_iou = std::min(scores[t].worst_iou, iou_over_127(alpha, truth.alpha));
            std::printf(" %5.2f", sad / p_sad);
            if (qEnvironmentVariableIsSet("VEXLORA_TRUTH_SAVE") &&
                int(t) == qEnvironmentVariableIntValue("VEXLORA_TRUTH_SAVE_TRIAL")) {
                save_for_inspection(short_name(subject.stamp), truth, alpha, component);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\n%-26s %6s %6s %6s %6s %s\n", "rule", "mean", "median", "worst", "IoU",
                "worst subject");
    for (size_t t = 0; t < trials.size(); ++t) {
        const auto worst = std::max_element(scores[t].ratio.begin(), scores[t].ratio.end());
        std::printf("%-26s %6.3f %6.3f %6.3f %6.4f %s\n", trials[t].name,
                    mean(scores[t].sad) / mean(published_sad),
                    median(scores[t].sad) / median(published_sad), *worst, scores[t].worst_iou,
                    qPrintable(short_name(SUBJECTS[worst - scores[t].ratio.begin()].stamp)));
    }
    return 0;
}

// VEXLORA_TRUTH_BOX_TABLE=1: the best any rule on the pair (box pass alpha, kept alpha) could
// do: for 16 × 16 buckets of the pair, the SAD gained by taking the kept alpha, summed.
int run_box_table() {
    const QString dir = QCoreApplication::applicationDirPath();
    NetworkCache::instance().load(model_path());
    constexpr int B = 16;
    std::vector<std::array<double, B * B>> gains;
    std::vector<double> seen_sad;
    std::vector<double> published_sad;
    int index = 0;
    for (const Subject& subject : SUBJECTS) {
        const Composite truth = compose(subject, index++);
        const cv::Rect box = true_box_widened(truth.alpha, 0.05);
        const AutomaticAlphas automatic = automatic_alphas(dir, truth.photo);
        const cv::Mat& published = automatic.published;
        const cv::Mat& component = automatic.component;
        const cv::Mat seen = bare_box_pass(truth.photo, box, 0.075, 2.0);
        std::array<double, B * B> gain{};
        double sad = 0;
        double psad = 0;
        for (int y = 0; y < seen.rows; ++y) {
            for (int x = 0; x < seen.cols; ++x) {
                const int t = truth.alpha.at<uchar>(y, x);
                const int s = seen.at<uchar>(y, x);
                const int k = component.at<uchar>(y, x);
                sad += std::abs(s - t);
                psad += std::abs(published.at<uchar>(y, x) - t);
                if (box.contains(cv::Point(x, y))) {
                    gain[size_t(s * B / 256 * B + k * B / 256)] +=
                        std::abs(s - t) - std::abs(k - t);
                }
            }
        }
        gains.push_back(gain);
        seen_sad.push_back(sad / 255e3);
        published_sad.push_back(psad / 255e3);
        std::printf("%s\n", qPrintable(short_name(subject.stamp)));
        std::fflush(stdout);
    }
    std::array<double, B * B> total{};
    for (const auto& g : gains) {
        for (int i = 0; i < B * B; ++i) {
            total[size_t(i)] += g[size_t(i)];
        }
    }
    std::printf("gain (SAD) of taking the kept alpha; rows: box pass alpha, columns: kept\n");
    for (int r = 0; r < B; ++r) {
        for (int c = 0; c < B; ++c) {
            std::printf(" %6.1f", total[size_t(r * B + c)] / 255e3);
        }
        std::printf("\n");
    }
    std::vector<double> best;
    std::vector<double> ratio;
    for (size_t i = 0; i < gains.size(); ++i) {
        double sad = seen_sad[i];
        for (int j = 0; j < B * B; ++j) {
            if (total[size_t(j)] > 0) {
                sad -= gains[i][size_t(j)] / 255e3;
            }
        }
        best.push_back(sad);
        ratio.push_back(sad / published_sad[i]);
        std::printf("%-16s %7.2f -> %7.2f (%.3f)\n", qPrintable(short_name(SUBJECTS[i].stamp)),
                    seen_sad[i], sad, ratio.back());
    }
    std::printf("best table: mean %.3f median %.3f worst %.3f\n", mean(best) / mean(published_sad),
                median(best) / median(published_sad),
                *std::max_element(ratio.begin(), ratio.end()));
    return 0;
}

// Today's edge stage (the matting stage off) and the same with the matting stage.
EdgeStage edges_today() {
    EdgeStage edges = component_edges();
    edges.matte = false;
    edges.matte_in_box = false;
    return edges;
}

EdgeStage edges_matted() {
    EdgeStage edges = component_edges();
    edges.matte = true;
    return edges;
}

// The matting stage's figures beside today's, each against the published pipeline.
void print_stage_summary(const std::vector<QString>& names, const std::vector<Measures>& today,
                         const std::vector<Measures>& matted,
                         const std::vector<Measures>& published, const std::vector<double>& stage) {
    const auto summary = [&](const char* name, const std::vector<Measures>& ours) {
        std::vector<double> sad, sad_p, fringe, fringe_p, ratio;
        for (size_t i = 0; i < ours.size(); ++i) {
            sad.push_back(ours[i].sad);
            sad_p.push_back(published[i].sad);
            fringe.push_back(ours[i].fringe);
            fringe_p.push_back(published[i].fringe);
            ratio.push_back(ours[i].sad / published[i].sad);
        }
        const auto worst = std::max_element(ratio.begin(), ratio.end());
        std::printf(
            "%-14s SAD mean %.3f median %.3f (of ratios %.3f) worst %.3f (%s); fringe mean %.3f "
            "median %.3f\n",
            name, mean(sad) / mean(sad_p), median(sad) / median(sad_p), median(ratio), *worst,
            qPrintable(names[size_t(worst - ratio.begin())]), mean(fringe) / mean(fringe_p),
            median(fringe) / median(fringe_p));
    };
    summary("today", today);
    summary("matting stage", matted);
    std::printf("matting stage: median %.2f s, slowest %.2f s, %.1f s in all\n", median(stage),
                *std::max_element(stage.begin(), stage.end()),
                std::accumulate(stage.begin(), stage.end(), 0.0));
}

int run() {
    if (!data_installed()) {
        std::printf("the truth set is not installed: run bench/install-truth-set\n");
        return 1;
    }
    std::printf("load average at start: %.2f\n", load_average());
    const QString dir = QCoreApplication::applicationDirPath();
    NetworkCache::instance().load(model_path());

    const char* header =
        "%-16s %8s %8s %8s %8s | %8s %8s %8s %8s | %6s %6s %6s %6s | %6s %6s %6s | %8s %8s %6s "
        "%6s %6s\n";
    std::printf(header, "subject", "SAD", "MSE", "grad", "fringe", "SAD", "MSE", "grad", "fringe",
                "SAD", "MSE", "grad", "fringe", "passes", "cut_s", "bg_%", "SAD", "fringe", "SAD",
                "fringe", "stage_s");
    std::printf("%-16s %35s | %35s | %27s | %20s | %17s | %s\n", "", "component",
                "published pipeline", "ratio component / published", "", "matting stage",
                "ratio / published");
    std::vector<Measures> ours_all;
    std::vector<Measures> published_all;
    std::vector<Measures> matted_all;
    std::vector<double> stage_all;
    std::vector<QString> names;
    double forward_seconds = 0;
    double cut_seconds = 0;
    std::vector<double> colour_seconds;
    double colour_seconds_12mp = 0;
    double partial_share_12mp = 0;
    int partial_tiles_12mp = 0;
    int passes = 0;
    int index = 0;
    const QString only = qEnvironmentVariable("VEXLORA_TRUTH_ONLY");
    for (const Subject& subject : SUBJECTS) {
        const Composite truth = compose(subject, index++);
        if (!only.isEmpty() && !only.split(u',').contains(short_name(subject.stamp))) {
            continue;
        }
        const cv::Mat band = edge_band(truth.alpha);
        const cv::Mat truth_gradient = gradient_magnitude(truth.alpha);

        RecordedNetwork network;
        const Cut ours = cut_through_tools(
            std::make_shared<IsNetSegmenter>(dir, network.recording(), edges_today()), truth.photo);
        const Cut published = cut_through_tools(
            std::make_shared<IsNetSegmenter>(dir, network.replaying_first(), published_only()),
            truth.photo);
        // The matting stage over the same passes; its time is the cut-out's less today's
        // (whose network time is left out: the stage's passes are replayed).
        const Cut matted = cut_through_tools(
            std::make_shared<IsNetSegmenter>(dir, network.replaying_all(), edges_matted()),
            truth.photo);
        const double stage_seconds = matted.seconds - (ours.seconds - network.seconds);
        {
            QImage published_cut = truth.photo.copy();
            cv::Mat view = mat_view(published_cut);
            const int to_alpha[] = {0, 3};
            cv::mixChannels(&published.alpha, 1, &view, 1, to_alpha, 1);
            view.release();
            QElapsedTimer timer;
            timer.start();
            benchmark_sink = with_subject_colours(std::move(published_cut)).width();
            colour_seconds.push_back(seconds_since(timer));
            if (index == 4) {
                // The same cut-out at 4000 × 3000, for the 12-megapixel figure.
                QImage large = allocate_working_image(4000, 3000);
                cv::Mat large_view = mat_view(large);
                cv::resize(const_mat_view(truth.photo), large_view, large_view.size(), 0, 0,
                           cv::INTER_LINEAR);
                cv::Mat large_alpha;
                cv::resize(published.alpha, large_alpha, large_view.size(), 0, 0, cv::INTER_LINEAR);
                cv::mixChannels(&large_alpha, 1, &large_view, 1, to_alpha, 1);
                partial_share_12mp =
                    cv::countNonZero((large_alpha > 0) & (large_alpha < 255)) / 12e6;
                int tiles = 0;
                for (int ty = 0; ty < 3000; ty += 128) {
                    for (int tx = 0; tx < 4000; tx += 128) {
                        const cv::Mat t = large_alpha(
                            cv::Rect(tx, ty, std::min(128, 4000 - tx), std::min(128, 3000 - ty)));
                        tiles += cv::countNonZero((t > 0) & (t < 255)) > 0;
                    }
                }
                partial_tiles_12mp = tiles;
                large_view.release();
                QElapsedTimer large_timer;
                large_timer.start();
                benchmark_sink = with_subject_colours(std::move(large)).width();
                colour_seconds_12mp = seconds_since(large_timer);
            }
        }
        save_for_inspection(short_name(subject.stamp), truth, ours.alpha, published.alpha,
                            matted.alpha);
        const Measures o = measure(ours.alpha, ours.over_white, truth, band, truth_gradient);
        const Measures p =
            measure(published.alpha, published.over_white, truth, band, truth_gradient);
        const Measures m = measure(matted.alpha, matted.over_white, truth, band, truth_gradient);
        ours_all.push_back(o);
        published_all.push_back(p);
        matted_all.push_back(m);
        stage_all.push_back(stage_seconds);
        names.push_back(short_name(subject.stamp));
        forward_seconds += network.seconds;
        cut_seconds += ours.seconds;
        passes += int(network.outputs.size());
        std::printf(
            "%-16s %8.2f %8.2f %8.2f %8.2f | %8.2f %8.2f %8.2f %8.2f | %6.2f %6.2f %6.2f %6.2f "
            "| %6d %6.2f %6.1f | %8.2f %8.2f %6.2f %6.2f %6.2f\n",
            qPrintable(short_name(subject.stamp)), o.sad, o.band_mse, o.gradient, o.fringe, p.sad,
            p.band_mse, p.gradient, p.fringe, o.sad / p.sad, o.band_mse / p.band_mse,
            o.gradient / p.gradient, o.fringe / p.fringe, int(network.outputs.size()), ours.seconds,
            100 * background_salience(subject.background), m.sad, m.fringe, m.sad / p.sad,
            m.fringe / p.fringe, stage_seconds);
        std::fflush(stdout);
    }

    const auto column = [](const std::vector<Measures>& all, double Measures::*field) {
        std::vector<double> values;
        for (const Measures& m : all) {
            values.push_back(m.*field);
        }
        return values;
    };
    double worst_sad_ratio = 0;
    QString worst;
    for (size_t i = 0; i < ours_all.size(); ++i) {
        const double ratio = ours_all[i].sad / published_all[i].sad;
        if (ratio > worst_sad_ratio) {
            worst_sad_ratio = ratio;
            worst = names[i];
        }
    }
    for (const char* statistic : {"mean", "median"}) {
        const bool is_mean = std::strcmp(statistic, "mean") == 0;
        double o[4];
        double p[4];
        int k = 0;
        for (double Measures::*field :
             {&Measures::sad, &Measures::band_mse, &Measures::gradient, &Measures::fringe}) {
            const auto ov = column(ours_all, field);
            const auto pv = column(published_all, field);
            o[k] = is_mean ? mean(ov) : median(ov);
            p[k] = is_mean ? mean(pv) : median(pv);
            ++k;
        }
        std::printf(
            "%-16s %8.2f %8.2f %8.2f %8.2f | %8.2f %8.2f %8.2f %8.2f | %6.3f %6.3f %6.3f %6.3f "
            "|\n",
            statistic, o[0], o[1], o[2], o[3], p[0], p[1], p[2], p[3], o[0] / p[0], o[1] / p[1],
            o[2] / p[2], o[3] / p[3]);
    }
    std::vector<double> sad_ratios;
    for (size_t i = 0; i < ours_all.size(); ++i) {
        sad_ratios.push_back(ours_all[i].sad / published_all[i].sad);
    }
    std::printf("median of per-subject SAD ratios %.3f; worst subject %s at %.3f\n",
                median(sad_ratios), qPrintable(worst), worst_sad_ratio);
    print_stage_summary(names, ours_all, matted_all, published_all, stage_all);
    std::printf("%d subjects, %d network passes (%.1f s), cut-outs %.1f s in all\n",
                int(ours_all.size()), passes, forward_seconds, cut_seconds);

    std::printf(
        "subject colours: median %.0f ms, slowest %.0f ms at 3000 x 2250; %.0f ms at "
        "4000 x 3000 (%s)\n",
        1e3 * median(colour_seconds),
        1e3 * *std::max_element(colour_seconds.begin(), colour_seconds.end()),
        1e3 * colour_seconds_12mp, qPrintable(short_name(SUBJECTS[3].stamp)));
    std::printf("  at 4000 x 3000: %.1f %% of the pixels partial, in %d of 768 tiles of 128 px\n",
                100 * partial_share_12mp, partial_tiles_12mp);
    std::printf("\nreal photos: opaque body (alpha > 127) against the published pipeline's\n");
    std::printf("%-16s %8s %6s %6s\n", "photo", "IoU", "passes", "cut_s");
    for (const char* name : REAL_PHOTOS) {
        const QImage photo = decode_image_file(QString::fromLatin1(BACKGROUNDS) + name);
        RecordedNetwork network;
        const Cut ours = cut_through_tools(
            std::make_shared<IsNetSegmenter>(dir, network.recording(), component_edges()), photo);
        const Cut published = cut_through_tools(
            std::make_shared<IsNetSegmenter>(dir, network.replaying_first(), published_only()),
            photo);
        const cv::Mat a = ours.alpha > 127;
        const cv::Mat b = published.alpha > 127;
        const double intersection = cv::countNonZero(a & b);
        const double united = std::max(1, cv::countNonZero(a | b));
        std::printf("%-16s %8.4f %6d %6.2f\n", qPrintable(short_name(name)), intersection / united,
                    int(network.outputs.size()), ours.seconds);
    }
    std::printf("\nload average at end: %.2f; peak memory of this process %.0f MB\n",
                load_average(), bench::high_water_mb());
    return 0;
}

}  // namespace
}  // namespace vexlora

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VEXLORA_TRUTH_BOX_TABLE")) {
        return vexlora::run_box_table();
    }
    if (qEnvironmentVariableIsSet("VEXLORA_TRUTH_BOX_RULES")) {
        return vexlora::run_box_rules();
    }
    if (qEnvironmentVariableIsSet("VEXLORA_TRUTH_BOX")) {
        return vexlora::run_box(qEnvironmentVariableIntValue("VEXLORA_TRUTH_BOX"));
    }
    return vexlora::run();
}
