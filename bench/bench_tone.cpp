// One tone-slider step on a 12-megapixel photo: the recomputation from the original with all
// five settings, plus the edited preview (600 × 400), as apply_filters_preview does it; and the
// same step through the edit session, as the window runs it.

#include <memory>
#include <stdexcept>

#include "bench_common.h"
#include "document/edit_session.h"
#include "imaging/histogram.h"
#include "imaging/tone_chain.h"
#include "tools/filters.h"
#include "ui/shell/previews.h"

namespace vexlora::bench {
namespace {

// Alternates two positions of one slider while the others sit where `base` puts them; the
// result is held between steps, as the document holds the edited image.
void slider_steps(benchmark::State& state, ToneSettings base, double ToneSettings::*moved) {
    const QImage& photo = bench_photo();
    filters::ToneRenderer renderer;
    QImage edited;
    int step = 0;
    for (int warm = 0; warm < 2; ++warm) {  // the first two steps allocate the two buffers
        edited = renderer.render(photo, base);
    }
    FaultCounter faults(state);
    for (auto _ : state) {
        ToneSettings settings = base;
        settings.*moved += (++step % 2) ? 0.1 : 0.2;
        edited = renderer.render(photo, settings);
        QPixmap preview = image_to_qpixmap(edited, QSize(600, 400));
        benchmark::DoNotOptimize(preview);
    }
}

void BM_ToneStep_AllSlidersMoved(benchmark::State& state) {
    slider_steps(state, ToneSettings{1.1, 1.2, 1.3, 1.4, 0.3}, &ToneSettings::filter_brightness);
}
void BM_ToneStep_OnlyBrightnessMoved(benchmark::State& state) {
    slider_steps(state, ToneSettings{}, &ToneSettings::filter_brightness);
}
void BM_ToneStep_OnlySharpnessMoved(benchmark::State& state) {
    slider_steps(state, ToneSettings{}, &ToneSettings::filter_sharpness);
}
void BM_ToneStep_OnlyContrastMoved(benchmark::State& state) {
    slider_steps(state, ToneSettings{}, &ToneSettings::filter_contrast);
}

class InlineRunner : public EditRunner {
  public:
    void run(const QString&, const std::function<void()>& work) override { work(); }
};

// The session's slider step with the preview rebuilt on its signal, alternating two
// brightness positions; the run's snapshot is taken before measuring.
void BM_ToneStep_ThroughSession(benchmark::State& state) {
    InlineRunner runner;
    EditSession session(runner, std::make_unique<filters::ToneRenderer>());
    QPixmap preview;
    QObject::connect(&session, &EditSession::editedChanged, [&session, &preview] {
        preview = image_to_qpixmap(session.document().edited_image(), QSize(600, 400));
    });
    session.load(QStringLiteral("photo.png"), bench_photo());
    int step = 0;
    const auto slide = [&session, &step] {
        session.set_tone_setting(&ToneSettings::filter_brightness, (++step % 2) ? 1.1 : 1.2);
        if (session.apply_tone()) {
            throw std::runtime_error("the slider step failed");
        }
    };
    slide();
    slide();
    FaultCounter faults(state);
    for (auto _ : state) {
        slide();
        benchmark::DoNotOptimize(preview);
    }
}

// The one-pass kernel's stages alone, into a kept buffer.
void chain_stage(benchmark::State& state, const ToneChain& chain) {
    const QImage& photo = bench_photo();
    QImage target;
    render_tone_chain(photo, chain, target);
    FaultCounter faults(state);
    for (auto _ : state) {
        render_tone_chain(photo, chain, target);
    }
}

void BM_Kernel_Tables(benchmark::State& state) {
    ToneChain chain;
    chain.before = same_luts(factor_lut(1.2));
    chain_stage(state, chain);
}
void BM_Kernel_Colour(benchmark::State& state) {
    ToneChain chain;
    chain.colour = 1.3;
    chain_stage(state, chain);
}
void BM_Kernel_Sharpness(benchmark::State& state) {
    ToneChain chain;
    chain.sharpness = 1.4;
    chain_stage(state, chain);
}
void BM_Kernel_Warmth(benchmark::State& state) {
    ToneChain chain;
    chain.after = filters::temperature_tables(0.3);
    chain_stage(state, chain);
}
void BM_Histograms(benchmark::State& state) {
    FaultCounter faults(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rgb_histograms(bench_photo()));
    }
}

void BM_PreviewOnly(benchmark::State& state) {
    const QImage& photo = bench_photo();
    for (auto _ : state) {
        QPixmap preview = image_to_qpixmap(photo, QSize(600, 400));
        benchmark::DoNotOptimize(preview);
    }
}

BENCHMARK(BM_ToneStep_AllSlidersMoved)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ToneStep_OnlyBrightnessMoved)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ToneStep_OnlyContrastMoved)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ToneStep_OnlySharpnessMoved)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ToneStep_ThroughSession)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Kernel_Tables)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Kernel_Colour)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Kernel_Sharpness)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Kernel_Warmth)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Histograms)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_PreviewOnly)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
}  // namespace vexlora::bench

VEXLORA_BENCH_MAIN("tone")
