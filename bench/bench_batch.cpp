// The folder form of vexlora-batch against its parts:
// - 20 twelve-megapixel JPEGs resized to 1080 x 1080 as JPEG: the real program's whole run
//   against the sum of decode, resize and encode of the same files measured one by one here;
// - 5 photos of 4 to 12 megapixels cut out with the batch tool's remove-background step: each
//   cut-out after the first against a bare forward pass of the network measured right after it.
// - 3000 small pictures: the checks before the first picture of a run over existing outputs
//   (--overwrite) against those of a first run, which must stay of the same order.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "batch/registry.h"
#include "core/file_write.h"
#include "imaging/codecs/decode.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/network_cache.h"
#include "support/bench_photo.h"
#include "tools/export.h"
#include "tools/resize.h"

namespace vexlora {
namespace {

constexpr int RESIZE_PHOTOS = 20;

template <typename F>
double seconds_of(F&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// The twelve-megapixel JPEGs, written once per process.
const QTemporaryDir& jpeg_folder() {
    static const QTemporaryDir folder = [] {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("photos");
        const QByteArray jpeg = export_bytes(bench::bench_photo(), ExportFormat::Jpeg);
        for (int i = 0; i < RESIZE_PHOTOS; ++i) {
            write_file_atomically(
                dir.filePath(QStringLiteral("photos/IMG_%1.jpg").arg(i, 4, 10, QChar('0'))), jpeg);
        }
        return dir;
    }();
    return folder;
}

double parts_seconds() {
    double total = 0;
    for (const QString& name : QDir(jpeg_folder().filePath("photos")).entryList(QDir::Files)) {
        const QString path = jpeg_folder().filePath("photos/" + name);
        QImage image;
        QImage resized;
        total += seconds_of([&] { image = decode_image_file(path); });
        total += seconds_of([&] { resized = resize_to(image, Dimensions{1080, 1080}); });
        total += seconds_of(
            [&] { benchmark::DoNotOptimize(export_bytes(resized, ExportFormat::Jpeg)); });
    }
    return total;
}

double folder_run_seconds() {
    return seconds_of([] {
        QProcess process;
        process.start(QCoreApplication::applicationDirPath() + "/vexlora-batch",
                      {"--overwrite", "--format", "jpeg", "-o", jpeg_folder().filePath("out"), "-s",
                       "resize=1080x1080", jpeg_folder().filePath("photos")});
        process.waitForFinished(-1);
        if (process.exitCode() != 0) {
            std::fprintf(stderr, "%s\n", process.readAllStandardError().constData());
        }
    });
}

void BM_FolderResizeAgainstItsParts(benchmark::State& state) {
    jpeg_folder();
    double folder = 0;
    double parts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        parts += parts_seconds();
        state.ResumeTiming();
        folder += folder_run_seconds();
    }
    state.counters["folder_run_s"] = folder / state.iterations();
    state.counters["parts_sum_s"] = parts / state.iterations();
    state.counters["ratio"] = folder / parts;
}

// The sizes of the five photos: 12, 9, 8, 6 and 4 megapixels.
const QSize CUT_OUT_SIZES[] = {
    {4000, 3000}, {3464, 2598}, {3264, 2448}, {2828, 2121}, {2449, 1633}};

double bare_forward_seconds() {
    static const QString model =
        IsNetSegmenter(QCoreApplication::applicationDirPath()).model_path();
    const auto side = static_cast<std::size_t>(SEGMENTATION_INPUT_SIZE);
    std::vector<float> tensor(3 * side * side, 0.1F);
    return seconds_of(
        [&] { NetworkCache::instance().forward(model, tensor, SEGMENTATION_INPUT_SIZE, nullptr); });
}

void BM_CutOutsAfterTheFirst(benchmark::State& state) {
    const batch::StepAction remove = batch::steps().at("remove-background").make(QString());
    std::vector<QImage> photos;
    for (const QSize& size : CUT_OUT_SIZES) {
        photos.push_back(resize_to(bench::bench_photo(), Dimensions{size.width(), size.height()}));
    }
    double first = 0;
    double worst_ratio = 0;
    double ratio_sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < photos.size(); ++i) {
            const double cut_out = seconds_of([&] { benchmark::DoNotOptimize(remove(photos[i])); });
            state.PauseTiming();
            const double forward = bare_forward_seconds();
            state.ResumeTiming();
            if (i == 0) {
                first = cut_out;
                continue;
            }
            worst_ratio = std::max(worst_ratio, cut_out / forward);
            ratio_sum += cut_out / forward;
        }
    }
    state.counters["first_cut_out_s"] = first;
    state.counters["worst_ratio_after_first"] = worst_ratio;
    state.counters["mean_ratio_after_first"] =
        ratio_sum / (state.iterations() * double(photos.size() - 1));
}

constexpr int SMALL_PICTURES = 3000;

// The small pictures, and their outputs as a first run would have left them.
const QTemporaryDir& small_folder() {
    static const QTemporaryDir folder = [] {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("photos");
        QDir(dir.path()).mkpath("out");
        QImage picture(16, 12, QImage::Format_RGBA8888);
        picture.fill(QColor(200, 120, 40));
        const QByteArray png = export_bytes(picture, ExportFormat::Png);
        for (int i = 0; i < SMALL_PICTURES; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i, 4, 10, QChar('0'));
            for (const QString& folder_name : {QStringLiteral("photos/"), QStringLiteral("out/")}) {
                QFile file(dir.filePath(folder_name + name));
                if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                }
            }
        }
        return dir;
    }();
    return folder;
}

// From the start to the first picture's --time line; the run is then stopped.
double seconds_to_first_picture(const QStringList& options) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + "/vexlora-batch",
                  QStringList{"--time"} + options +
                      QStringList{"-s", "brightness=1", small_folder().filePath("photos")});
    QByteArray errors;
    while (!errors.contains(" brightness=1 ") && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        errors += process.readAllStandardError();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    process.kill();
    process.waitForFinished(-1);
    return seconds;
}

void BM_RerunOverExistingOutputsToTheFirstPicture(benchmark::State& state) {
    small_folder();
    double first_run = 0;
    double rerun = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir fresh;
        first_run += seconds_to_first_picture({"-o", fresh.filePath("out")});
        state.ResumeTiming();
        rerun += seconds_to_first_picture({"--overwrite", "-o", small_folder().filePath("out")});
    }
    state.counters["first_run_s"] = first_run / state.iterations();
    state.counters["rerun_s"] = rerun / state.iterations();
    state.counters["ratio"] = rerun / first_run;
}

BENCHMARK(BM_FolderResizeAgainstItsParts)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_CutOutsAfterTheFirst)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RerunOverExistingOutputsToTheFirstPicture)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace vexlora

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
