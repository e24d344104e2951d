// The shell's hot paths on a 12-megapixel photo: building the edited preview, decoding a JPEG
// into the working image (against the decoder alone), showing the window, a tone step with and
// without the histogram; and a frame of the zoomed previews, a crop drag and a touch-up stroke on
// a 50-megapixel picture.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "imaging/codecs/decode.h"
#include "support/bench_photo.h"
#include "ui/shell/histogram_overlay.h"
#include "ui/shell/locked_previews.h"
#include "ui/shell/main_window.h"
#include "ui/shell/preview_row.h"
#include "ui/shell/preview_view.h"
#include "ui/shell/previews.h"
#include "ui/tabs/crop_overlay.h"
#include "ui/tabs/filters_tab.h"
#include "ui/tabs/touch_up_overlay.h"

namespace vexlora::bench {
namespace {

QString jpeg_of_photo() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath("photo.jpg");
        QImageWriter writer(file, "jpeg");
        writer.setQuality(90);
        writer.write(bench_photo());
        return file;
    }();
    return path;
}

void BM_EditedPreview(benchmark::State& state) {
    const QImage& photo = bench_photo();
    for (auto _ : state) {
        benchmark::DoNotOptimize(image_to_qpixmap(photo, QSize(600, 400)));
    }
}
BENCHMARK(BM_EditedPreview)->Unit(benchmark::kMillisecond);

void BM_DecodeJpegToWorkingImage(benchmark::State& state) {
    const QString path = jpeg_of_photo();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_image_file(path));
    }
}
BENCHMARK(BM_DecodeJpegToWorkingImage)->Unit(benchmark::kMillisecond);

// The reference: Qt's decoder alone, then one conversion pass.
void BM_DecodeJpegDecoderAlonePlusConversion(benchmark::State& state) {
    const QString path = jpeg_of_photo();
    for (auto _ : state) {
        QImageReader reader(path);
        QImageReader::setAllocationLimit(1024);
        benchmark::DoNotOptimize(reader.read().convertToFormat(QImage::Format_RGBA8888));
    }
}
BENCHMARK(BM_DecodeJpegDecoderAlonePlusConversion)->Unit(benchmark::kMillisecond);

void BM_WindowShown(benchmark::State& state) {
    for (auto _ : state) {
        AdvancedVexlora window(WindowServices{});
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
    }
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond);

// 8660 × 5774, the photo tiled (a zoomed frame reads only what it shows, so the content
// matters little, but flat areas would hide nothing either).
const QImage& fifty_megapixels() {
    static const QImage picture = [] {
        const QImage& photo = bench_photo();
        QImage big(8660, 5774, QImage::Format_RGBA8888);
        for (int y = 0; y < big.height(); ++y) {
            const uchar* in = photo.constScanLine(y % photo.height());
            uchar* out = big.scanLine(y);
            for (int x = 0; x < big.width(); x += photo.width()) {
                const int run = std::min(photo.width(), big.width() - x);
                std::memcpy(out + 4 * x, in, std::size_t(run) * 4);
            }
        }
        return big;
    }();
    return picture;
}

// Both boxes at full size showing the picture, and the canvas a frame is drawn on.
struct BoxPair {
    explicit BoxPair(const QImage& picture) {
        for (PreviewBox* box : {&original, &edited}) {
            box->resize(FULL_PREVIEW_SIZE);
            box->set_picture(picture);
        }
    }
    PreviewBox original{QStringLiteral("No image")};
    PreviewBox edited{QStringLiteral("No edits")};
    QImage canvas{FULL_PREVIEW_SIZE, QImage::Format_ARGB32_Premultiplied};
};

// One frame of a pan: the shared region moves by a few pixels (back and forth, so it never
// sticks at an edge) and both boxes draw it, as the window does on every mouse move.
void BM_ZoomedPanFrame50MP(benchmark::State& state) {
    const double zoom = double(state.range(0)) / 100.0;
    const QImage& picture = fifty_megapixels();
    BoxPair boxes(picture);
    PreviewBox& edited = boxes.edited;
    const QSizeF view = edited.view_size();
    ViewRegion region = zoomed_about(ViewRegion{}, zoom, QPointF(300, 200), picture.size(), view);
    int frame = 0;
    for (auto _ : state) {
        const QPointF step = (frame++ / 20) % 2 ? QPointF(-7, -5) : QPointF(7, 5);
        region = panned(region, step, picture.size(), view);
        for (PreviewBox* box : {&boxes.original, &boxes.edited}) {
            box->set_region(region, picture.size());
            box->render(&boxes.canvas);
        }
    }
    state.SetLabel(edited.zoom_text().toStdString());
}
BENCHMARK(BM_ZoomedPanFrame50MP)
    ->Arg(100)
    ->Arg(800)
    ->Arg(50)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);

// One frame of a wheel zoom about the cursor, stepping in and out between 100 % and 800 %.
void BM_ZoomStepFrame50MP(benchmark::State& state) {
    const QImage& picture = fifty_megapixels();
    BoxPair boxes(picture);
    PreviewBox& edited = boxes.edited;
    const QSizeF view = edited.view_size();
    ViewRegion region = zoomed_about(ViewRegion{}, 1.0, QPointF(300, 200), picture.size(), view);
    int frame = 0;
    for (auto _ : state) {
        const double steps = (frame++ / 9) % 2 ? -1 : 1;
        region = zoom_stepped(region, steps, QPointF(211, 133), picture.size(), view);
        for (PreviewBox* box : {&boxes.original, &boxes.edited}) {
            box->set_region(region, picture.size());
            box->render(&boxes.canvas);
        }
    }
}
BENCHMARK(BM_ZoomStepFrame50MP)->Unit(benchmark::kMillisecond);

// A tone-slider step on the 12-megapixel photo in the shown window, painted: Arg 1 with the
// histogram shown, Arg 0 without.
void BM_ToneStepPainted(benchmark::State& state) {
    WindowServices services;
    AdvancedVexlora window(services);
    window.show();
    QApplication::processEvents();
    window.edit_session().load(jpeg_of_photo(), bench_photo());
    QApplication::processEvents();
    if (state.range(0) == 1) {
        window.findChild<LockedPreviews*>()->toggle_histogram();
    }
    QSlider* brightness = nullptr;
    for (const std::unique_ptr<ToolTab>& tab : window.tool_tabs()) {
        if (auto* filters = dynamic_cast<FiltersTab*>(tab.get())) {
            brightness = filters->slider_brightness;
        }
    }
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 10;
        brightness->setValue(5 + position);
        window.preview_edited_label->repaint();
    }
    state.SetLabel(state.range(0) == 1 ? "histogram shown" : "no histogram");
}
BENCHMARK(BM_ToneStepPainted)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the histogram adds to a step, alone: counting the edited preview's pixels and drawing the
// curves over the box.
void BM_HistogramOfPreview(benchmark::State& state) {
    const QImage preview = image_to_qpixmap(bench_photo(), FULL_PREVIEW_SIZE).toImage();
    QImage canvas(FULL_PREVIEW_SIZE, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const ShownHistograms counts = shown_histograms(preview, 2);
        QPainter painter(&canvas);
        paint_histogram(painter, histogram_area(QRectF(canvas.rect())), counts);
    }
}
BENCHMARK(BM_HistogramOfPreview)->Unit(benchmark::kMillisecond);

void BM_HistogramCountOnly(benchmark::State& state) {
    const QImage preview = image_to_qpixmap(bench_photo(), FULL_PREVIEW_SIZE).toImage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(shown_histograms(preview, 2));
    }
}
BENCHMARK(BM_HistogramCountOnly)->Unit(benchmark::kMillisecond);

// One frame of a crop-mode drag on the 50-megapixel picture: the frame's corner follows the mouse
// and the edited box is drawn with the frame over it, as the GUI thread does on every mouse move.
void BM_CropDragFrame50MP(benchmark::State& state) {
    const QImage& picture = fifty_megapixels();
    BoxPair boxes(picture);
    boxes.edited.setPixmap(image_to_qpixmap(picture, FULL_PREVIEW_SIZE));
    CropOverlay overlay(&boxes.edited, picture.size(), std::nullopt, QString());
    const QRectF frame = overlay.to_view(overlay.frame().rect());
    QPointF corner = frame.bottomRight();
    QMouseEvent press(QEvent::MouseButtonPress, corner, corner, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&overlay, &press);
    int frame_number = 0;
    for (auto _ : state) {
        const double step = (frame_number++ / 20) % 2 ? 3 : -3;
        corner += QPointF(step, step);
        QMouseEvent move(QEvent::MouseMove, corner, corner, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&overlay, &move);
        boxes.edited.render(&boxes.canvas);
    }
    state.SetLabel(QStringLiteral("%1 x %2")
                       .arg(overlay.frame().rect().width())
                       .arg(overlay.frame().rect().height())
                       .toStdString());
}
BENCHMARK(BM_CropDragFrame50MP)->Unit(benchmark::kMillisecond);

// A touch-up stroke on the 50-megapixel picture, as the GUI thread runs it: each mouse move paints
// the brush's segment and the part of the edited box it changed is drawn with the overlay over it.
// Reports the longest of the moves (the GUI thread's longest gap while the stroke is drawn) and
// their mean. Arg 0: the box at fit, the brush 20 view pixels (about 290 picture pixels) across;
// Arg 100: at 100 %.
void BM_TouchUpStroke50MP(benchmark::State& state) {
    const QImage& picture = fifty_megapixels();
    BoxPair boxes(picture);
    boxes.edited.setPixmap(image_to_qpixmap(picture, FULL_PREVIEW_SIZE));
    if (state.range(0) > 0) {
        boxes.edited.set_region(
            zoomed_about(ViewRegion{}, double(state.range(0)) / 100.0, QPointF(300, 200),
                         picture.size(), boxes.edited.view_size()),
            picture.size());
    }
    QElapsedTimer start_timer;
    start_timer.start();
    TouchUpOverlay overlay(&boxes.edited, picture, picture);
    const double mode_start_ms = double(start_timer.nsecsElapsed()) / 1e6;
    constexpr int MOVES = 60;
    const double view_radius = overlay.radius() * boxes.edited.scale();
    double longest_ms = 0;
    double total_ms = 0;
    double paint_ms = 0;
    std::vector<double> move_ms;
    int moves = 0;
    int stroke = 0;
    for (auto _ : state) {
        const bool right = stroke++ % 2;
        QPointF point(120, 120 + (stroke % 5) * 30);
        const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
        QMouseEvent press(QEvent::MouseButtonPress, point, point, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&overlay, &press);
        for (int i = 0; i < MOVES; ++i) {
            point += QPointF(6, i % 2 ? 2 : -2);
            QElapsedTimer timer;
            timer.start();
            QMouseEvent move(QEvent::MouseMove, point, point, Qt::NoButton, button, Qt::NoModifier);
            QCoreApplication::sendEvent(&overlay, &move);
            paint_ms += double(timer.nsecsElapsed()) / 1e6;
            // What the window redraws: the brush's reach about the segment, box and overlay.
            const double reach = view_radius + 8;
            const QRect changed =
                QRectF(point - QPointF(reach + 6, reach + 2), point + QPointF(reach, reach + 2))
                    .toAlignedRect();
            boxes.edited.render(&boxes.canvas, changed.topLeft(), QRegion(changed));
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            longest_ms = std::max(longest_ms, ms);
            move_ms.push_back(ms);
            total_ms += ms;
            ++moves;
        }
        QMouseEvent release(QEvent::MouseButtonRelease, point, point, button, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&overlay, &release);
    }
    state.counters["longest_gap_ms"] = longest_ms;
    state.counters["mean_move_ms"] = moves ? total_ms / moves : 0;
    // On a loaded machine the longest gap is the scheduler's; the 99th percentile is the code's.
    std::sort(move_ms.begin(), move_ms.end());
    state.counters["p99_gap_ms"] = move_ms.empty() ? 0 : move_ms[move_ms.size() * 99 / 100];
    state.counters["mean_brush_ms"] = moves ? paint_ms / moves : 0;
    state.counters["mode_start_ms"] = mode_start_ms;
    state.counters["brush_radius_px"] = overlay.radius();
}
BENCHMARK(BM_TouchUpStroke50MP)->Arg(0)->Arg(100)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexlora::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
