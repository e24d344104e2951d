// Opening a 12-megapixel HEIC (made here with libheif's x265 encoder at quality 90) against
// libheif's own decoder command, heif-convert, on the same file in the same run; the target is
// at most 1.2× the command's time. heif-convert comes from Debian's libheif-examples, installed
// for this benchmark only; without it only our side runs. The command writes Y4M, its cheapest
// output, so its figure is close to its decoding alone (plus starting the process).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "imaging/codecs/decode.h"
#include "support/bench_photo.h"
#include "support/picture_encoders.h"

namespace {

const QByteArray& heic_photo() {
    static const QByteArray bytes = vexlora::test::encode_heif(
        vexlora::bench::bench_photo().convertToFormat(QImage::Format_RGB32),
        {vexlora::test::HeifCodec::Hevc, false});
    return bytes;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString heic_path() {
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("photo.heic"));
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        file.write(heic_photo());
        return p;
    }();
    return path;
}

void open_heic(benchmark::State& state) {
    const QByteArray& bytes = heic_photo();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vexlora::decode_picture_file(heic_path()));
    }
    state.SetLabel(QStringLiteral("%1 KB HEIC").arg(bytes.size() / 1024).toStdString());
}
BENCHMARK(open_heic)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void heif_convert_command(benchmark::State& state) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("heif-convert"));
    if (program.isEmpty()) {
        state.SkipWithError("heif-convert is not installed (Debian's libheif-examples)");
        return;
    }
    const QString output = folder().filePath(QStringLiteral("photo.y4m"));
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, {QStringLiteral("--quiet"), heic_path(), output});
        process.waitForFinished(-1);
        if (process.exitCode() != 0) {
            state.SkipWithError("heif-convert failed");
            return;
        }
    }
}
BENCHMARK(heif_convert_command)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    heic_path();  // encoded once, before anything is timed
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
