// The shell's hot paths on a 12-megapixel photo: building the edited preview, decoding a JPEG
// into the working image (against the decoder alone), and showing the window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include "imaging/codecs/decode.h"
#include "support/bench_photo.h"
#include "ui/shell/main_window.h"
#include "ui/shell/previews.h"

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
