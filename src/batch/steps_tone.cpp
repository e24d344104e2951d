// The tone sliders' and the one-click enhancements' steps, through the editor's own functions.

#include <QStringList>
#include <cmath>

#include "batch/registry.h"
#include "imaging/enhance_brightness.h"
#include "imaging/enhance_color.h"
#include "imaging/enhance_contrast.h"
#include "imaging/enhance_sharpness.h"
#include "tools/enhancement.h"
#include "tools/filters.h"

namespace vexlora::batch {
namespace {

double parse_factor(const QString& step, const QString& value) {
    const double factor = parse_real(step, value);
    if (!std::isfinite(factor)) {
        throw UsageError(
            QStringLiteral("%1: '%2' is not a finite number").arg(step, value).toStdString());
    }
    return factor;
}

double parse_warmth(const QString& step, const QString& value) {
    const double t = parse_real(step, value);
    if (!(t >= -1.0 && t <= 1.0)) {
        throw UsageError(
            QStringLiteral("%1: '%2' is not from -1 to 1").arg(step, value).toStdString());
    }
    return t;
}

StepDefinition factor_step(const char* name, const char* help, const char* heading,
                           QImage (*enhance)(const QImage&, double)) {
    const QString step = QString::fromLatin1(name);
    return StepDefinition{step, QStringLiteral("F"), QString::fromLatin1(help),
                          QString::fromLatin1(heading), [step, enhance](const QString& value) {
                              const double factor = parse_factor(step, value);
                              return StepAction([enhance, factor](const QImage& image) {
                                  return enhance(image, factor);
                              });
                          }};
}

StepDefinition plain_step(const char* name, const char* help, const char* heading,
                          QImage (*compute)(const QImage&)) {
    return StepDefinition{QString::fromLatin1(name), QString(), QString::fromLatin1(help),
                          QString::fromLatin1(heading),
                          [compute](const QString&) { return StepAction(compute); }};
}

StepDefinition warmth_step() {
    return StepDefinition{
        QStringLiteral("warmth"), QStringLiteral("T"),
        QStringLiteral("the warmth tables alone, T from -1 (cool) to 1 (warm)"),
        QStringLiteral("Warmth adjustment failed"), [](const QString& value) {
            const double t = parse_warmth(QStringLiteral("warmth"), value);
            return StepAction([t](const QImage& image) { return filters::apply_warmth(image, t); });
        }};
}

ToneSettings parse_tone(const QString& value) {
    const QString step = QStringLiteral("tone");
    const QStringList parts = value.split(',');
    if (parts.size() != 5) {
        throw UsageError("tone takes five values: tone=B,C,S,SH,T");
    }
    ToneSettings settings;
    settings.filter_brightness = parse_factor(step, parts[0]);
    settings.filter_contrast = parse_factor(step, parts[1]);
    settings.filter_saturation = parse_factor(step, parts[2]);
    settings.filter_sharpness = parse_factor(step, parts[3]);
    settings.filter_temperature = parse_warmth(step, parts[4]);
    return settings;
}

StepDefinition tone_step() {
    return StepDefinition{
        QStringLiteral("tone"), QStringLiteral("B,C,S,SH,T"),
        QStringLiteral("the tone sliders: brightness, contrast, colour, sharpness factors, warmth"),
        QStringLiteral("Tone adjustment failed"), [](const QString& value) {
            const ToneSettings settings = parse_tone(value);
            return StepAction(
                [settings](const QImage& image) { return filters::apply_tone(image, settings); });
        }};
}

const Registration tone_steps({
    factor_step("brightness", "brightness by factor F (1: unchanged, 0: black)",
                "Brightness adjustment failed", enhance_brightness),
    factor_step("contrast", "contrast by factor F (0: uniform grey)", "Contrast adjustment failed",
                enhance_contrast),
    factor_step("color", "colour by factor F (0: greyscale)", "Colour adjustment failed",
                enhance_color),
    factor_step("sharpness", "sharpness by factor F (0: smoothed)", "Sharpness adjustment failed",
                enhance_sharpness),
    warmth_step(),
    tone_step(),
    plain_step("auto-enhance", "the \"Auto Enhance\" button", "Auto Enhance failed",
               enhancement::auto_enhance),
    plain_step("denoise", "the \"Noise Reduction\" button (3 x 3 median)", "Noise reduction failed",
               enhancement::denoise),
    plain_step("white-balance", "the \"Auto White Balance\" button", "Auto white balance failed",
               enhancement::auto_white_balance),
    plain_step("smart-sharpen", "the \"Smart Sharpen\" button (unsharp mask 2, 150 %, 3)",
               "Smart sharpen failed", enhancement::smart_sharpen),
});

}  // namespace
}  // namespace vexlora::batch
