// What a colour profile costs at load: decoding a 12-megapixel JPEG with and without an
// embedded Display P3 profile, and the conversion to sRGB alone (8-bit, and 16-bit as a
// 16-bit PNG or TIFF decodes).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>

#include "bench_common.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/srgb_conversion.h"
#include "support/bench_photo.h"

namespace {

using vexlora::bench::FaultCounter;

QImage in_space(QImage image, QColorSpace::NamedColorSpace space) {
    image.setColorSpace(QColorSpace(space));
    return image;
}

QByteArray photo_as_jpeg(bool display_p3) {
    QImage photo = vexlora::bench::bench_photo().convertToFormat(QImage::Format_RGB32);
    if (display_p3) {
        photo.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(photo);
    return bytes;
}

void decode_jpeg(benchmark::State& state) {
    const QByteArray jpeg = photo_as_jpeg(state.range(0) == 1);
    FaultCounter faults(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexlora::decode_image_bytes(jpeg));
    }
    state.SetLabel(state.range(0) == 1 ? "Display P3 profile" : "no profile");
}
BENCHMARK(decode_jpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversion alone, on the format the decoder hands over (RGB32 from JPEG; RGBA64 from a
// 16-bit PNG). The copy is made outside the timing.
void convert_to_srgb(benchmark::State& state) {
    const bool wide = state.range(0) == 1;
    const QImage decoded = in_space(vexlora::bench::bench_photo().convertToFormat(
                                        wide ? QImage::Format_RGBA64 : QImage::Format_RGB32),
                                    QColorSpace::ProPhotoRgb);
    FaultCounter faults(state);
    for (auto _ : state) {
        state.PauseTiming();
        QImage copy = decoded.copy();
        state.ResumeTiming();
        benchmark::DoNotOptimize(vexlora::converted_to_srgb(std::move(copy), true));
    }
    state.SetLabel(wide ? "16-bit RGBA64" : "8-bit RGB32");
}
BENCHMARK(convert_to_srgb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
