// The folder form of vexlora-batch against its parts:
// - 20 twelve-megapixel JPEGs resized to 1080 x 1080 as JPEG: the real program's whole run
//   against the sum of decode, resize and encode of the same files measured one by one here;
// - 5 photos of 4 to 12 megapixels cut out with the batch tool's remove-background step: each
//   cut-out after the first against a bare forward pass of the network measured right after it.
// - 12 or more of those JPEGs through brightness=1.2 to JPEG: the folder form (pictures in flight
//   on every core) against one picture at a time, against single-file runs side by side on every
//   core, and against the vips command run the same way where it is installed; peak memory of
//   each process, and the load average before and after.
// - 3000 small pictures: the checks before the first picture of a run over existing outputs
//   (--overwrite) against those of a first run, which must stay of the same order.
// - Single-picture jobs, each a whole process against the same job of another tool, the two
//   alternating in one run: `--help` against ImageMagick's `convert -version`, a 64 x 64 JPEG to
//   PNG against `convert`, one 12-megapixel JPEG through brightness=1.1 to JPEG against
//   `vips linear`. The other tools come from Debian's imagemagick and libvips-tools packages,
//   installed for benchmarking only (never by the build or the tests); a pair whose tool is
//   missing is skipped.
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
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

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
            const double cut_out =
                seconds_of([&] { benchmark::DoNotOptimize(remove(photos[i], {})); });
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

// Processes run by posix_spawn and reaped with wait4, which tells each one's peak memory.
struct Spawned {
    double seconds = 0;
    long peak_kib = 0;  // the largest process's
    bool all_succeeded = true;
};

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env_strings(extra_env);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env_strings.emplace_back(*entry);
    }
    std::vector<char*> env;
    for (std::string& entry : env_strings) {
        env.push_back(entry.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Every command, at most `side_by_side` at once (as xargs -P does).
Spawned run_commands(const std::vector<std::vector<std::string>>& commands, int side_by_side,
                     const std::vector<std::string>& extra_env = {}) {
    Spawned result;
    QElapsedTimer timer;
    timer.start();
    size_t next = 0;
    int running = 0;
    while (next < commands.size() || running > 0) {
        while (running < side_by_side && next < commands.size()) {
            if (spawn(commands[next++], extra_env) > 0) {
                ++running;
            } else {
                result.all_succeeded = false;
            }
        }
        int status = 0;
        rusage usage{};
        if (wait4(-1, &status, 0, &usage) <= 0) {
            break;
        }
        --running;
        result.peak_kib = std::max(result.peak_kib, usage.ru_maxrss);
        result.all_succeeded =
            result.all_succeeded && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    return result;
}

double load_average() {
    std::ifstream file("/proc/loadavg");
    double one_minute = 0;
    file >> one_minute;
    return one_minute;
}

constexpr int TONE_PHOTOS = 12;

void BM_FolderToneAgainstSideBySide(benchmark::State& state) {
    const QString photos = jpeg_folder().filePath("photos");
    const QStringList names = QDir(photos).entryList(QDir::Files, QDir::Name).mid(0, TONE_PHOTOS);
    const QString tone_photos = jpeg_folder().filePath("tone");
    QDir(jpeg_folder().path()).mkpath("tone");
    for (const QString& name : names) {
        QFile::copy(photos + "/" + name, tone_photos + "/" + name);
    }
    const std::string program =
        (QCoreApplication::applicationDirPath() + "/vexlora-batch").toStdString();
    const int cores = std::max(1U, std::thread::hardware_concurrency());
    const auto out = [&](const char* folder) {
        const QString path = jpeg_folder().filePath(folder);
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path.toStdString();
    };
    const std::vector<std::string> folder_form = {program,
                                                  "--overwrite",
                                                  "--format",
                                                  "jpeg",
                                                  "-o",
                                                  out("folder"),
                                                  "-s",
                                                  "brightness=1.2",
                                                  tone_photos.toStdString()};
    std::vector<std::vector<std::string>> single_files;
    std::vector<std::vector<std::string>> vips_runs;
    const std::string singles = out("single");
    const std::string vips_out = out("vips");
    for (const QString& name : names) {
        const std::string input = (tone_photos + "/" + name).toStdString();
        single_files.push_back({program, "--format", "jpeg", input,
                                singles + "/" + name.toStdString(), "brightness=1.2"});
        vips_runs.push_back(
            {"vips", "linear", input, vips_out + "/" + name.toStdString(), "1.2", "0", "--uchar"});
    }
    const bool have_vips = std::system("vips --version >/dev/null 2>&1") == 0;
    state.counters["load_at_start"] = load_average();
    Spawned folder;
    Spawned sequential;
    Spawned side_by_side;
    Spawned vips;
    for (auto _ : state) {
        folder = run_commands({folder_form}, 1);
        sequential = run_commands({folder_form}, 1, {"VEXLORA_BATCH_IN_FLIGHT=1"});
        side_by_side = run_commands(single_files, cores);
        if (have_vips) {
            vips = run_commands(vips_runs, cores);
        }
    }
    if (!folder.all_succeeded || !sequential.all_succeeded || !side_by_side.all_succeeded) {
        state.SkipWithError("a vexlora-batch run failed");
    }
    state.counters["load_at_end"] = load_average();
    state.counters["photos"] = names.size();
    state.counters["folder_s"] = folder.seconds;
    state.counters["folder_peak_MiB"] = folder.peak_kib / 1024.0;
    state.counters["sequential_s"] = sequential.seconds;
    state.counters["sequential_peak_MiB"] = sequential.peak_kib / 1024.0;
    state.counters["side_by_side_s"] = side_by_side.seconds;
    state.counters["vs_sequential"] = folder.seconds / sequential.seconds;
    state.counters["vs_side_by_side"] = folder.seconds / side_by_side.seconds;
    if (have_vips && vips.all_succeeded) {
        state.counters["vips_s"] = vips.seconds;
        state.counters["vs_vips"] = folder.seconds / vips.seconds;
    }
}

// Debian's ImageMagick; the one PATH finds first where that is missing.
std::string convert_program() {
    return QFile::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

bool tool_runs(const std::vector<std::string>& command) {
    return run_commands({command}, 1).all_succeeded;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// `ours` and `theirs`, one process at a time, alternating (and swapping which goes first each
// round, so a drift of the machine's load falls on both); the ratio of the medians.
void run_pair(benchmark::State& state, const std::vector<std::string>& ours,
              const std::vector<std::string>& theirs, int rounds) {
    state.counters["load_at_start"] = load_average();
    std::vector<double> our_seconds;
    std::vector<double> their_seconds;
    bool succeeded = true;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool our_turn = (turn == 0) == (round % 2 == 0);
                const Spawned run = run_commands({our_turn ? ours : theirs}, 1);
                succeeded = succeeded && run.all_succeeded;
                (our_turn ? our_seconds : their_seconds).push_back(run.seconds);
            }
        }
    }
    state.counters["load_at_end"] = load_average();
    if (!succeeded) {
        state.SkipWithError("a run failed");
        return;
    }
    state.counters["ours_ms"] = median(our_seconds) * 1e3;
    state.counters["theirs_ms"] = median(their_seconds) * 1e3;
    state.counters["ratio"] = median(our_seconds) / median(their_seconds);
}

std::string batch_program() {
    return (QCoreApplication::applicationDirPath() + "/vexlora-batch").toStdString();
}

void BM_HelpAgainstConvertVersion(benchmark::State& state) {
    const std::vector<std::string> convert = {convert_program(), "-version"};
    if (!tool_runs(convert)) {
        state.SkipWithError("ImageMagick's convert is not installed (Debian: imagemagick)");
        return;
    }
    run_pair(state, {batch_program(), "--help"}, convert, 21);
}

void BM_SmallJpegToPngAgainstConvert(benchmark::State& state) {
    const std::vector<std::string> version = {convert_program(), "-version"};
    if (!tool_runs(version)) {
        state.SkipWithError("ImageMagick's convert is not installed (Debian: imagemagick)");
        return;
    }
    const QString input = jpeg_folder().filePath("small.jpg");
    write_file_atomically(input, export_bytes(resize_to(bench::bench_photo(), Dimensions{64, 64}),
                                              ExportFormat::Jpeg));
    const std::string in = input.toStdString();
    run_pair(state, {batch_program(), in, jpeg_folder().filePath("small_ours.png").toStdString()},
             {convert_program(), in, jpeg_folder().filePath("small_theirs.png").toStdString()}, 21);
}

void BM_TwelveMegapixelBrightnessAgainstVips(benchmark::State& state) {
    if (!tool_runs({"vips", "--version"})) {
        state.SkipWithError("vips is not installed (Debian: libvips-tools)");
        return;
    }
    const QString photos = jpeg_folder().filePath("photos");
    const std::string in =
        (photos + "/" + QDir(photos).entryList(QDir::Files, QDir::Name).front()).toStdString();
    run_pair(state,
             {batch_program(), in, jpeg_folder().filePath("bright_ours.jpg").toStdString(),
              "brightness=1.1"},
             {"vips", "linear", in, jpeg_folder().filePath("bright_theirs.jpg").toStdString(),
              "1.1", "0", "--uchar"},
             9);
}

BENCHMARK(BM_FolderResizeAgainstItsParts)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_CutOutsAfterTheFirst)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RerunOverExistingOutputsToTheFirstPicture)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FolderToneAgainstSideBySide)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_HelpAgainstConvertVersion)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SmallJpegToPngAgainstConvert)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TwelveMegapixelBrightnessAgainstVips)->Unit(benchmark::kSecond)->Iterations(1);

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
