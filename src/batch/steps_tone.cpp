// The tone sliders' and the one-click enhancements' steps, through the editor's own functions:
// a single setting runs the sliders' chain with that setting alone.

#include <QStringList>
#include <cmath>

#include "batch/registry.h"
#include "tools/enhancement.h"
#include "tools/filters.h"

namespace vexlora::batch {
namespace {

// Any finite value passes, negative ones included; only NaN and the infinities are refused here.
double parse_factor(const QString& step, const QString& value) {
    const double factor = parse_real(step, value);
    if (!std::isfinite(factor)) {
        throw UsageError(
            QStringLiteral("%1: '%2' is not a finite number").arg(step, value).toStdString());
    }
    return factor;
}

double parse_temperature(const QString& step, const QString& value) {
    const double t = parse_real(step, value);
    // Written negated so that NaN, which fails both comparisons, is refused too; both bounds are
    // inclusive.
    if (!(t >= -1.0 && t <= 1.0)) {
        throw UsageError(
            QStringLiteral("%1: '%2' is not from -1 to 1").arg(step, value).toStdString());
    }
    return t;
}

// A factor (F) or a warmth (T) alone, as its slider computes it.
StepDefinition stage_step(const char* name, const char* syntax, const char* help,
                          const filters::ToneStage& stage,
                          double (*parse)(const QString& step, const QString& value)) {
    // Copied into the lambda along with the stage and parser, so each message names this step.
    const QString step = QString::fromLatin1(name);
    return StepDefinition{step, QString::fromLatin1(syntax), QString::fromLatin1(help),
                          stage.texts.failure(), [step, stage, parse](const QString& value) {
                              // stage.alone gives tone settings with only this stage's value set.
                              // The settings are captured by value, so every picture gets the same
                              // ones.
                              const ToneSettings settings = stage.alone(parse(step, value));
                              return StepAction([settings](const QImage& image) {
                                  return filters::apply_tone(image, settings);
                              });
                          }};
}

// The value is ignored and the syntax left empty; the action's compute is copied into each
// StepAction made.
StepDefinition plain_step(const char* name, const char* help, const ToolAction& action) {
    return StepDefinition{
        QString::fromLatin1(name), QString(), QString::fromLatin1(help), action.texts.failure(),
        [compute = action.compute](const QString&) { return StepAction(compute); }};
}

ToneSettings parse_tone(const QString& value) {
    const QString step = QStringLiteral("tone");
    // Split without trimming, and empty parts are kept: "1,,1,1,0" has five parts, and the empty
    // one goes to parse_factor.
    const QStringList parts = value.split(',');
    if (parts.size() != 5) {
        // The count is checked before any part is parsed, so a wrong count is reported even when a
        // part is also invalid.
        throw UsageError("tone takes five values: tone=B,C,S,SH,T");
    }
    ToneSettings settings;
    settings.filter_brightness = parse_factor(step, parts[0]);
    settings.filter_contrast = parse_factor(step, parts[1]);
    settings.filter_saturation = parse_factor(step, parts[2]);
    settings.filter_sharpness = parse_factor(step, parts[3]);
    // Only the fifth value is range-checked; the four factors need only be finite, and every
    // message names "tone".
    settings.filter_temperature = parse_temperature(step, parts[4]);
    return settings;
}

// Runs the same apply_tone as the single-setting steps, but with all five settings taken from the
// value.
StepDefinition tone_step() {
    return StepDefinition{
        QStringLiteral("tone"), QStringLiteral("B,C,S,SH,T"),
        QStringLiteral("the tone sliders: brightness, contrast, colour, sharpness factors, warmth"),
        filters::TONE.failure(), [](const QString& value) {
            const ToneSettings settings = parse_tone(value);
            return StepAction(
                [settings](const QImage& image) { return filters::apply_tone(image, settings); });
        }};
}

// Of the five single-setting steps, only warmth reads its value through parse_temperature's -1 to
// 1 range; the other four take any finite factor.
const Registration tone_steps({
    stage_step("brightness", "F", "brightness by factor F (1: unchanged, 0: black)",
               filters::BRIGHTNESS, parse_factor),
    stage_step("contrast", "F", "contrast by factor F (0: uniform grey)", filters::CONTRAST,
               parse_factor),
    stage_step("color", "F", "colour by factor F (0: greyscale)", filters::SATURATION,
               parse_factor),
    stage_step("sharpness", "F", "sharpness by factor F (0: smoothed)", filters::SHARPNESS,
               parse_factor),
    stage_step("warmth", "T", "the warmth tables alone, T from -1 (cool) to 1 (warm)",
               filters::TEMPERATURE, parse_temperature),
    tone_step(),
    plain_step("auto-enhance", "the \"Auto Enhance\" button", enhancement::AUTO_ENHANCE),
    plain_step("denoise", "the \"Noise Reduction\" button (3 x 3 median)", enhancement::DENOISE),
    plain_step("white-balance", "the \"Auto White Balance\" button",
               enhancement::AUTO_WHITE_BALANCE),
    plain_step("smart-sharpen", "the \"Smart Sharpen\" button (unsharp mask 2, 150 %, 3)",
               enhancement::SMART_SHARPEN),
});

}  // namespace
}  // namespace vexlora::batch
