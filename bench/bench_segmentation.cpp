// The background tools against the bare runtime, measured in the same run on a 12-megapixel
// photo with the real model: a warm cut-out through the tool against one bare forward pass, a
// fresh vexlora-batch process against a bare session load plus its first pass (and that
// process's peak memory), the first cut-out after a preload against a warm one, a kept mask
// reused for another blur radius, the GUI thread's longest gap during a cut-out and how long
// "Cancel" takes to end one. Then warm folder cut-outs as the batch tool makes them (its setting
// of the network's workers, so in a process of their own): subjects of real photographs over
// real backgrounds at 4 to 9 megapixels, each cut-out against a bare pass measured just before
// it, grouped by how many passes the cut-out made (VEXLORA_BENCH_IDLE_WORKERS=sleep measures
// them with the editor's setting instead; VEXLORA_BENCH_ROUNDS=n goes n times through the
// folder, 2 by default; VEXLORA_BENCH_SAVE=dir writes the folder's pictures there, to run the
// batch tool itself on them).
#include <benchmark/benchmark.h>
#include <onnxruntime_cxx_api.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "app/background_preload.h"
#include "batch/registry.h"
#include "batch/steps_background.h"
#include "core/cancellation.h"
#include "core/file_write.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/png.h"
#include "imaging/working_image.h"
#include "segmentation/isnet_model.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/kept_mask.h"
#include "segmentation/matting_stage.h"
#include "segmentation/network_cache.h"
#include "segmentation/network_threads.h"
#include "segmentation/onnx_runtime.h"
#include "support/bench_photo.h"
#include "support/peak_memory.h"
#include "tools/background.h"
#include "tools/resize.h"
#include "ui/shell/busy_runner.h"

namespace vexlora {
namespace {

QString model_path() {
    return IsNetSegmenter(QCoreApplication::applicationDirPath()).model_path();
}

// Forward passes run by our component, so each figure can say whether the second look ran.
std::atomic<int> component_passes{0};

std::shared_ptr<IsNetSegmenter> real_segmenter() {
    static auto segmenter = std::make_shared<IsNetSegmenter>(
        QCoreApplication::applicationDirPath(),
        [](std::vector<float>& input, int side, Cancellation* cancel) {
            ++component_passes;
            return NetworkCache::instance().forward(model_path(), input, side, cancel);
        });
    return segmenter;
}

double seconds_of(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void wait_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The runtime with nothing of ours around it: the same model and thread count, a ready tensor.
struct BareRuntime {
    std::unique_ptr<Ort::Env> env;
    std::unique_ptr<Ort::Session> session;
    std::vector<float> input;
    std::string input_name;
    double last_forward_s = 0;

    double load() {
        ensure_onnx_runtime();
        env = std::make_unique<Ort::Env>(ORT_LOGGING_LEVEL_ERROR, "bare");
        return seconds_of([this] {
            Ort::SessionOptions options;
            options.SetIntraOpNumThreads(static_cast<int>(std::thread::hardware_concurrency()));
            // As ours: spinning threads would take the CPU from whatever is measured next.
            options.AddConfigEntry("session.intra_op.allow_spinning", "0");
            session = std::make_unique<Ort::Session>(
                *env, QFile::encodeName(model_path()).constData(), options);
            Ort::AllocatorWithDefaultOptions allocator;
            input_name = session->GetInputNameAllocated(0, allocator).get();
        });
    }

    double forward() {
        const int64_t side = SEGMENTATION_INPUT_SIZE;
        input.assign(static_cast<size_t>(3 * side * side), 0.1f);
        last_forward_s = seconds_of([&] {
            const Ort::MemoryInfo memory =
                Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
            const int64_t shape[] = {1, 3, side, side};
            Ort::Value tensor =
                Ort::Value::CreateTensor<float>(memory, input.data(), input.size(), shape, 4);
            const char* in[] = {input_name.c_str()};
            const char* out[] = {SEGMENTATION_OUTPUT_NAME};
            benchmark::DoNotOptimize(session->Run(Ort::RunOptions(), in, &tensor, 1, out, 1));
        });
        return last_forward_s;
    }
};

BareRuntime& bare() {
    static BareRuntime runtime;
    return runtime;
}

// Runs first, in a process where nothing is loaded yet: the window shows, the preload starts,
// the photo is opened from its file, as a user opens it, and the cut-out is asked for 5 s after
// the window showed.
void BM_FirstCutOutAfterPreload(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.png"));
    write_file_atomically(file, encode_png(bench::bench_photo()));
    for (auto _ : state) {
        QWidget window;
        window.show();
        QElapsedTimer since_shown;
        since_shown.start();
        auto segmenter = real_segmenter();
        BackgroundPreload preload([segmenter] { segmenter->load(); },
                                  [segmenter](Cancellation& c) { segmenter->warm_up(c); });
        preload.start();
        const QImage photo = decode_image_file(file);
        wait_ms(std::max(0, 5000 - int(since_shown.elapsed())));
        state.counters["preload_done_at_5s"] = preload.is_running() ? 0 : 1;
        const double first =
            seconds_of([&] { benchmark::DoNotOptimize(cut_out(*segmenter, photo)); });
        const double warm =
            seconds_of([&] { benchmark::DoNotOptimize(cut_out(*segmenter, photo)); });
        state.counters["first_s"] = first;
        state.counters["warm_s"] = warm;
        state.counters["first_to_warm"] = first / warm;
    }
}

void BM_BareRuntime(benchmark::State& state) {
    for (auto _ : state) {
        state.counters["load_s"] = bare().load();
        state.counters["first_pass_s"] = bare().forward();
        state.counters["second_pass_s"] = bare().forward();
        state.counters["warm_pass_s"] = bare().forward();
    }
}

void BM_WarmCutOutVsBareForward(benchmark::State& state) {
    auto segmenter = real_segmenter();
    cut_out(*segmenter, bench::bench_photo());
    double tool = 0;
    double forward = 0;
    const int passes_before = component_passes;
    for (auto _ : state) {
        state.PauseTiming();
        forward += bare().forward();
        state.ResumeTiming();
        tool += seconds_of(
            [&] { benchmark::DoNotOptimize(cut_out(*segmenter, bench::bench_photo())); });
    }
    state.counters["passes_per_cut_out"] =
        double(component_passes - passes_before) / double(state.iterations());
    state.counters["cut_out_s"] = tool / state.iterations();
    state.counters["bare_forward_s"] = forward / state.iterations();
    state.counters["ratio"] = tool / forward;
}

void BM_KeptMaskBlurAtAnotherRadius(benchmark::State& state) {
    KeptMaskSegmenter kept(real_segmenter());
    background_blurred(kept, bench::bench_photo(), 5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(background_blurred(kept, bench::bench_photo(), 35));
    }
}

// A fresh process, as a user runs it; its peak memory is the child's own.
void BM_FreshBatchProcessVsBareLoadAndFirstPass(benchmark::State& state) {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("photo.png"));
    write_file_atomically(input, encode_png(bench::bench_photo()));
    BareRuntime fresh;
    const double bare_total = fresh.load() + fresh.forward();
    fresh.session.reset();
    for (auto _ : state) {
        QProcess batch;
        double peak_mb = 0;
        const double wall = seconds_of([&] {
            batch.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-batch"),
                        {input, dir.filePath(QStringLiteral("out.png")),
                         QStringLiteral("remove-background")});
            // The child's own high-water mark (getrusage's would count the forked copy of this
            // process before it became the program).
            while (!batch.waitForFinished(20)) {
                peak_mb = std::max(peak_mb, bench::high_water_mb(batch.processId()));
            }
        });
        if (batch.exitCode() != 0) {
            state.SkipWithError(batch.readAllStandardError().constData());
        }
        state.counters["process_s"] = wall;
        state.counters["bare_load_and_first_s"] = bare_total;
        state.counters["ratio"] = wall / bare_total;
        state.counters["child_peak_MB"] = peak_mb;
    }
}

void BM_GuiGapAndCancel(benchmark::State& state) {
    auto segmenter = real_segmenter();
    QWidget window;
    window.show();
    BusyRunner runner(&window);
    qint64 longest_ms = 0;
    double cancel_s = 0;
    for (auto _ : state) {
        QElapsedTimer since_tick;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout,
                         [&] { longest_ms = std::max(longest_ms, since_tick.restart()); });
        since_tick.start();
        ticks.start();
        runner.run(QStringLiteral("Removing background"),
                   [&] { benchmark::DoNotOptimize(cut_out(*segmenter, bench::bench_photo())); });
        longest_ms = std::max(longest_ms, since_tick.elapsed());
        ticks.stop();

        // "Cancel" half-way through the forward pass, whatever this machine's speed.
        QElapsedTimer since_cancel;
        const int passes_before = component_passes;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (component_passes == passes_before) {
                return;
            }
            watch.stop();
            const double pass_s = bare().last_forward_s > 0 ? bare().last_forward_s : 0.3;
            QTimer::singleShot(static_cast<int>(pass_s * 500), [&] {
                since_cancel.start();
                runner.cancel();
            });
        });
        watch.start();
        try {
            runner.run_cancellable(QStringLiteral("Removing background"), [&](Cancellation& c) {
                benchmark::DoNotOptimize(cut_out(*segmenter, bench::bench_photo(), &c));
            });
        } catch (const Cancelled&) {
        }
        if (!since_cancel.isValid()) {
            state.SkipWithError("the cut-out ended before Cancel was pressed");
            return;
        }
        cancel_s = since_cancel.nsecsElapsed() / 1e9;
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longest_ms);
    state.counters["cancel_to_return_s"] = cancel_s;
}

// A subject photographed with a real alpha (tuxpaint's stamps, bench/install-truth-set) over a
// real photo, its height `share` of the frame's.
QImage composite(const char* stamp, const char* background, const QSize& frame, double share) {
    const QImage photo =
        decode_image_file(QString::fromLatin1("/usr/share/backgrounds/") + background);
    const QImage subject =
        decode_image_file(QString::fromLatin1("/usr/share/tuxpaint/stamps/") + stamp);
    QImage picture = resize_to(photo, Dimensions{frame.width(), frame.height()});
    const QImage scaled =
        subject.scaledToHeight(int(frame.height() * share), Qt::SmoothTransformation);
    QPainter painter(&picture);
    painter.drawImage((frame.width() - scaled.width()) / 3, (frame.height() - scaled.height()) / 2,
                      scaled);
    painter.end();
    return picture;
}

// The matting stage alone on the automatic cut-outs of real subjects over real photos at
// 4000 × 3000 (the truth set's data), against one bare forward pass measured just before each
// (target: at most four passes).
void BM_MattingStageVsBarePass(benchmark::State& state) {
    if (!bare().session) {
        bare().load();
        bare().forward();
    }
    struct Shot {
        const char* stamp;
        const char* background;
        double share;
    };
    const Shot shots[] = {
        {"vehicles/wheel_tractor.png", "mate/nature/GreenMeadow.jpg", 0.9},
        {"vehicles/emergency/firetruck.png", "city.png", 0.5},
        {"vehicles/flight/balloon360.png", "mate/nature/Storm.jpg", 0.8},
        {"vehicles/flight/planes/747.png", "mate/nature/Dune.jpg", 0.5},
    };
    EdgeStage without;
    without.matte = false;
    without.subject_colours = false;
    IsNetSegmenter segmenter(QCoreApplication::applicationDirPath(), {}, without);
    std::vector<QImage> photos;
    std::vector<cv::Mat> alphas;
    for (const Shot& shot : shots) {
        photos.push_back(to_working_image(
            composite(shot.stamp, shot.background, QSize(4000, 3000), shot.share)));
        cv::Mat alpha;
        cv::extractChannel(const_mat_view(segmenter.cut_out_foreground(photos.back(), nullptr)),
                           alpha, 3);
        alphas.push_back(alpha);
    }
    double stage = 0;
    double forward = 0;
    double worst = 0;
    double unknowns = 0;
    double iterations = 0;
    MattingReport phases;
    for (auto _ : state) {
        for (size_t i = 0; i < photos.size(); ++i) {
            state.PauseTiming();
            const double pass = bare().forward();
            cv::Mat mask = alphas[i].clone();
            MattingReport report;
            state.ResumeTiming();
            const double spent = seconds_of([&] {
                matte_unsure_regions(const_mat_view(photos[i]), mask, std::nullopt, MattingRule{},
                                     nullptr, &report);
            });
            stage += spent;
            forward += pass;
            worst = std::max(worst, spent / pass);
            unknowns += report.solve.unknowns;
            phases.seeds_s += report.seeds_s;
            phases.grabcut_s += report.grabcut_s;
            phases.solve_s += report.solve_s;
            iterations += report.solve.iterations;
        }
    }
    const double runs = double(state.iterations() * photos.size());
    state.counters["stage_s"] = stage / runs;
    state.counters["bare_forward_s"] = forward / runs;
    state.counters["ratio"] = stage / forward;
    state.counters["worst_ratio"] = worst;
    state.counters["solved_px"] = unknowns / runs;
    state.counters["iterations"] = iterations / runs;
    state.counters["seeds_s"] = phases.seeds_s / runs;
    state.counters["grabcut_s"] = phases.grabcut_s / runs;
    state.counters["solve_s"] = phases.solve_s / runs;
}

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

constexpr const char* FOLDER_CUT_OUTS = "--folder-cut-outs";

// The child's part: prints "passes ratio bare_pass_s page_faults" per cut-out after the first.
int run_folder_cut_outs() {
    const bool sleeping = qgetenv("VEXLORA_BENCH_IDLE_WORKERS") == "sleep";
    set_idle_network_workers(sleeping ? IdleNetworkWorkers::Sleep
                                      : IdleNetworkWorkers::SpinDuringPasses);
    struct Shot {
        const char* stamp;
        const char* background;
        double share;
    };
    const Shot shots[] = {
        {"vehicles/emergency/firetruck.png", "city.png", 0.45},
        {"people/fireman240a.png", "mate/nature/Wood.jpg", 0.5},
        {"food/fruit/Cherry_Stella.png", "mate/nature/Blinds.jpg", 0.4},
        {"household/Lightbulb.png", "desert.png", 0.95},
        {"vehicles/wheel_tractor.png", "mate/nature/GreenMeadow.jpg", 0.95},
    };
    const QSize frames[] = {{3464, 2598}, {2828, 2121}, {2449, 1633}};
    const QString save = qEnvironmentVariable("VEXLORA_BENCH_SAVE");
    std::vector<QImage> folder;
    for (const QSize& frame : frames) {
        for (const Shot& shot : shots) {
            folder.push_back(composite(shot.stamp, shot.background, frame, shot.share));
            if (folder.back().isNull()) {
                std::fprintf(stderr, "the truth set is missing: run bench/install-truth-set\n");
                return 1;
            }
            if (!save.isEmpty()) {
                write_file_atomically(
                    QStringLiteral("%1/%2.png").arg(save).arg(folder.size(), 2, 10, QChar('0')),
                    encode_png(folder.back()));
            }
        }
    }
    IsNetSegmenter segmenter(QCoreApplication::applicationDirPath(),
                             [](std::vector<float>& input, int side, Cancellation* cancel) {
                                 ++component_passes;
                                 return NetworkCache::instance().forward(model_path(), input, side,
                                                                         cancel);
                             });
    // What a folder run of the batch tool holds while it lasts (the network's load, the
    // runtime's blocks kept between pictures).
    const batch::StepDefinition& remove = batch::steps().at(QStringLiteral("remove-background"));
    const batch::BackgroundNetworkLoad run(
        {{QStringLiteral("remove-background"), &remove, remove.make(QString())}});
    bare().load();
    bare().forward();
    cut_out(segmenter, folder.back());  // the folder's first picture, which loads the network
    const int rounds = qEnvironmentVariableIsSet("VEXLORA_BENCH_ROUNDS")
                           ? qEnvironmentVariableIntValue("VEXLORA_BENCH_ROUNDS")
                           : 2;
    for (int round = 0; round < rounds; ++round) {
        for (const QImage& picture : folder) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const double forward = bare().forward();
            const int before = component_passes;
            const long faults_before = minor_faults();
            const double tool =
                seconds_of([&] { benchmark::DoNotOptimize(cut_out(segmenter, picture)); });
            std::printf("%d %.4f %.4f %ld\n", component_passes - before, tool / forward, forward,
                        minor_faults() - faults_before);
        }
    }
    return 0;
}

void BM_WarmFolderCutOutsVsBarePass(benchmark::State& state) {
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(FOLDER_CUT_OUTS)});
        child.waitForFinished(-1);
        if (child.exitCode() != 0) {
            state.SkipWithError(child.readAllStandardError().constData());
            return;
        }
        std::map<int, std::vector<double>> ratios;
        double forward_sum = 0;
        double faults_sum = 0;
        int count = 0;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 4) {
                ratios[fields[0].toInt()].push_back(fields[1].toDouble());
                forward_sum += fields[2].toDouble();
                faults_sum += fields[3].toDouble();
                ++count;
            }
        }
        for (auto& [passes, values] : ratios) {
            std::sort(values.begin(), values.end());
            const std::string name = std::to_string(passes) + "_pass";
            double sum = 0;
            for (double value : values) {
                sum += value;
            }
            state.counters[name + "_cut_outs"] = double(values.size());
            state.counters[name + "_mean_ratio"] = sum / double(values.size());
            state.counters[name + "_median_ratio"] = values[values.size() / 2];
            state.counters[name + "_worst_ratio"] = values.back();
        }
        state.counters["bare_forward_s"] = count ? forward_sum / count : 0;
        // Each a fresh page (4 KB, or 2 MB where huge pages serve).
        state.counters["page_faults_per_cut_out"] = count ? faults_sum / count : 0;
    }
}

BENCHMARK(BM_FirstCutOutAfterPreload)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareRuntime)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WarmCutOutVsBareForward)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MattingStageVsBarePass)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KeptMaskBlurAtAnotherRadius)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FreshBatchProcessVsBareLoadAndFirstPass)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GuiGapAndCancel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WarmFolderCutOutsVsBarePass)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vexlora

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == vexlora::FOLDER_CUT_OUTS) {
        return vexlora::run_folder_cut_outs();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
