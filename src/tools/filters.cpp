/*
 * Declares the tone tools and computes the tone chain they share with the live sliders. Each
 * tool's parameters live in static arrays, and TONE_PARAMETERS pairs each parameter's address with
 * its ToneSettings member, so tone_of and tone_setting_of find a setting by identity, never by
 * name. tone_chain folds brightness and contrast into one table, carries colour and sharpness as
 * factors and ends with the warmth tables; apply_tone and apply_tone_over run that chain on a
 * picture. ToneRenderer runs the same chain for the sliders, alternating two kept buffers and
 * caching the original's histograms by cacheKey.
 */
#include "tools/filters.h"

#include <cmath>
#include <stdexcept>

#include "imaging/enhance_contrast.h"
#include "imaging/histogram.h"
#include "imaging/levels.h"

namespace vexlora::filters {
namespace {

// A factor's slider runs from 0 to twice the picture's own; a step takes any finite factor.
constexpr ParameterDeclaration factor(double ToneSettings::*setting, const char* syntax) {
    ParameterDeclaration parameter{"factor", syntax, ParameterKind::Real};
    // The default is read from a default-constructed ToneSettings, so a step's default and the
    // slider's start follow the same member.
    parameter.default_value = ToneSettings{}.*setting;
    parameter.slider = {0.0, 2.0, TONE_SLIDER_POSITIONS_PER_UNIT};
    return parameter;
}

constexpr ParameterDeclaration warmth(const char* syntax) {
    // Unlike a factor, warmth has a closed range of −1 to 1, and its slider spans exactly that
    // range.
    ParameterDeclaration parameter{"warmth", syntax, ParameterKind::Real, -1.0, 1.0};
    parameter.default_value = ToneSettings{}.filter_temperature;
    parameter.slider = {parameter.minimum, parameter.maximum, TONE_SLIDER_POSITIONS_PER_UNIT};
    return parameter;
}

constexpr ParameterDeclaration BRIGHTNESS_FACTOR[] = {
    factor(&ToneSettings::filter_brightness, "F")};
constexpr ParameterDeclaration CONTRAST_FACTOR[] = {factor(&ToneSettings::filter_contrast, "F")};
constexpr ParameterDeclaration COLOUR_FACTOR[] = {factor(&ToneSettings::filter_saturation, "F")};
constexpr ParameterDeclaration SHARPNESS_FACTOR[] = {factor(&ToneSettings::filter_sharpness, "F")};
constexpr ParameterDeclaration WARMTH[] = {warmth("T")};
// Declared in the order B, C, S, SH, T; TONE's values are read by position in this order.
constexpr ParameterDeclaration ALL_FIVE[] = {
    factor(&ToneSettings::filter_brightness, "B"), factor(&ToneSettings::filter_contrast, "C"),
    factor(&ToneSettings::filter_saturation, "S"), factor(&ToneSettings::filter_sharpness, "SH"),
    warmth("T")};

// The setting each tone parameter stands for.
struct ToneParameter {
    // Matched by address in tone_setting_of, so it must point into one of the arrays above; a copy
    // of a declaration would not match.
    const ParameterDeclaration* parameter;
    double ToneSettings::*setting;
};
// Ten entries, two per setting: one for each single tool and one for each member of ALL_FIVE.
constexpr ToneParameter TONE_PARAMETERS[] = {
    {&BRIGHTNESS_FACTOR[0], &ToneSettings::filter_brightness},
    {&CONTRAST_FACTOR[0], &ToneSettings::filter_contrast},
    {&COLOUR_FACTOR[0], &ToneSettings::filter_saturation},
    {&SHARPNESS_FACTOR[0], &ToneSettings::filter_sharpness},
    {&WARMTH[0], &ToneSettings::filter_temperature},
    {&ALL_FIVE[0], &ToneSettings::filter_brightness},
    {&ALL_FIVE[1], &ToneSettings::filter_contrast},
    {&ALL_FIVE[2], &ToneSettings::filter_saturation},
    {&ALL_FIVE[3], &ToneSettings::filter_sharpness},
    {&ALL_FIVE[4], &ToneSettings::filter_temperature},
};

// Each value sets its parameter's tone setting; the others keep their defaults.
ToolRun tone_of(const ToolDeclaration& tool, const ParameterValues& values) {
    ToneSettings settings;
    for (std::size_t i = 0; i < tool.parameters.size(); ++i) {
        // Values pair with parameters by position; values.at throws when there are fewer values
        // than parameters, and std::get throws std::bad_variant_access when a value is not a
        // double.
        settings.*tone_setting_of(tool.parameters[i]) = std::get<double>(values.at(i));
    }
    // The settings are captured by value, so the run no longer depends on values. When
    // picture_dropped_after is set, the tone may be written over the picture's own pixels through
    // apply_tone_over.
    return [settings](const Picture& picture, const ToolContext& context) {
        return context.picture_dropped_after ? apply_tone_over(picture.pixels(), settings)
                                             : apply_tone(picture.pixels(), settings);
    };
}

// "brightness by factor F (…)": the help of a single factor, its placeholder filled in.
template <const char* Text>
QString factor_help(const ToolDeclaration& tool) {
    // For BRIGHTNESS, whose syntax is "F", this gives "brightness by factor F (1: unchanged, 0:
    // black)".
    return QString::fromLatin1(Text).arg(QString::fromLatin1(tool.parameters[0].syntax));
}
constexpr char BRIGHTNESS_HELP[] = "brightness by factor %1 (1: unchanged, 0: black)";
constexpr char CONTRAST_HELP[] = "contrast by factor %1 (0: uniform grey)";
constexpr char COLOUR_HELP[] = "colour by factor %1 (0: greyscale)";
constexpr char SHARPNESS_HELP[] = "sharpness by factor %1 (0: smoothed)";

// A tone setting's tool (or the five at once): no icon, no progress dialog, the tone chain.
constexpr ToolDeclaration tone_tool(const char* id, const char* label, const char* failure_heading,
                                    Parameters parameters,
                                    QString (*help)(const ToolDeclaration& tool)) {
    // An empty progress text and a null icon; every tone tool builds its run through tone_of.
    return {id, label, "", failure_heading, nullptr, parameters, help, tone_of};
}

}  // namespace

constexpr ToolDeclaration BRIGHTNESS =
    tone_tool("brightness", "Brightness Adjust", "Brightness adjustment failed", BRIGHTNESS_FACTOR,
              factor_help<BRIGHTNESS_HELP>);
constexpr ToolDeclaration CONTRAST =
    tone_tool("contrast", "Contrast Adjust", "Contrast adjustment failed", CONTRAST_FACTOR,
              factor_help<CONTRAST_HELP>);
constexpr ToolDeclaration SATURATION = tone_tool(
    "color", "Color Vibrance", "Colour adjustment failed", COLOUR_FACTOR, factor_help<COLOUR_HELP>);
constexpr ToolDeclaration SHARPNESS =
    tone_tool("sharpness", "Detail Sharpness", "Sharpness adjustment failed", SHARPNESS_FACTOR,
              factor_help<SHARPNESS_HELP>);
constexpr ToolDeclaration TEMPERATURE =
    tone_tool("warmth", "Warmth / Cool Tone", "Warmth adjustment failed", WARMTH,
              [](const ToolDeclaration& tool) {
                  const ParameterDeclaration& t = tool.parameters[0];
                  return QStringLiteral("the warmth tables alone, %1 from %2 (cool) to %3 (warm)")
                      .arg(QString::fromLatin1(t.syntax))
                      .arg(t.minimum)
                      .arg(t.maximum);
              });
constexpr ToolDeclaration TONE =
    tone_tool("tone", "", "Tone adjustment failed", ALL_FIVE, [](const ToolDeclaration&) {
        return QStringLiteral(
            "the tone sliders: brightness, contrast, colour, sharpness factors, warmth");
    });

double ToneSettings::*tone_setting_of(const ParameterDeclaration& parameter) {
    // A linear scan by address; for example &ALL_FIVE[3] gives filter_sharpness.
    for (const ToneParameter& known : TONE_PARAMETERS) {
        if (known.parameter == &parameter) {
            return known.setting;
        }
    }
    throw std::invalid_argument("not a tone tool's parameter");
}

RgbLuts temperature_tables(double t) {
    const ParameterDeclaration& range = WARMTH[0];
    // Written negated so that NaN, which fails both comparisons, is refused as well.
    if (!(t >= range.minimum && t <= range.maximum)) {
        throw std::invalid_argument(QStringLiteral("The warmth must be from %1 to %2.")
                                        .arg(range.minimum)
                                        .arg(range.maximum)
                                        .toStdString());
    }
    RgbLuts luts = identity_luts();
    // For t = 0.5 the shift is 10: red level 100 becomes 110 and blue 100 becomes 90; for t = −0.5
    // the roles of red and blue swap. Results pass through clamp_level.
    const double shift = TEMPERATURE_SHIFT * std::abs(t);
    const int warm = t > 0 ? 0 : 2;  // the channel that gains
    const int cool = t > 0 ? 2 : 0;  // the channel that loses
    // At t = 0 the identity tables are returned unchanged; green is never altered for any t.
    if (t != 0) {
        for (int i = 0; i < 256; ++i) {
            luts.channel[warm][i] = clamp_level(round_level(i + shift));
            luts.channel[cool][i] = clamp_level(round_level(i - shift));
        }
    }
    return luts;
}

ToneChain tone_chain(const QImage& original, const ToneSettings& settings,
                     const RgbHistograms* histograms) {
    ToneChain chain;
    // Brightness is one table applied alike to all three channels.
    const RgbLuts brighter = same_luts(factor_lut(settings.filter_brightness));
    // The contrast factor is checked before any histogram work is spent on it.
    check_factor(settings.filter_contrast, "contrast factor");
    // Factor 1 leaves every level where it is, whatever the grey: skip the histogram pass.
    const int grey =
        settings.filter_contrast == 1.0
            ? 0
            : mean_luma_level(histograms ? *histograms : rgb_histograms(original), brighter);
    // The grey is the mean luma after brightness, since the histograms are read through brighter;
    // compose joins the brightness and contrast tables into the single table the chain applies
    // before colour and sharpness.
    chain.before = compose(brighter, same_luts(contrast_lut(settings.filter_contrast, grey)));
    chain.colour = settings.filter_saturation;
    chain.sharpness = settings.filter_sharpness;
    // Warmth comes last, and a warmth outside −1..1 makes the whole chain throw here.
    chain.after = temperature_tables(settings.filter_temperature);
    return chain;
}

QImage apply_tone(const QImage& original, const ToneSettings& settings) {
    return apply_tone_chain(original, tone_chain(original, settings));
}

QImage apply_tone_over(const QImage& dropped, const ToneSettings& settings) {
    // The chain, including the histograms for the contrast grey, is computed from dropped before
    // apply_tone_chain_over writes over it.
    return apply_tone_chain_over(dropped, tone_chain(dropped, settings));
}

QImage ToneRenderer::render(const QImage& original, const ToneSettings& settings) {
    // Histograms are fetched only when contrast differs from 1, matching the grey skip in
    // tone_chain.
    const RgbHistograms* histograms =
        settings.filter_contrast == 1.0 ? nullptr : &histograms_of(original);
    const ToneChain chain = tone_chain(original, settings, histograms);
    // The first buffer is used while it is empty or held by no one else; otherwise the second,
    // e.g. while the document still holds the result last rendered into the first.
    QImage& target = buffers_[0].isDetached() || buffers_[0].isNull() ? buffers_[0] : buffers_[1];
    render_tone_chain(original, chain, target);
    return target;
}

void ToneRenderer::release() {
    // Emptying both buffers and zeroing the key makes the next histograms_of recompute.
    buffers_[0] = QImage();
    buffers_[1] = QImage();
    histogram_key_ = 0;
}

// cacheKey() changes whenever a picture's pixels change, and the document never changes its
// original: the key names the picture.
const RgbHistograms& ToneRenderer::histograms_of(const QImage& original) {
    // A key of 0 stands for no cached histograms, so it always recomputes.
    if (histogram_key_ != original.cacheKey() || histogram_key_ == 0) {
        histograms_ = rgb_histograms(original);
        histogram_key_ = original.cacheKey();
    }
    return histograms_;
}

}  // namespace vexlora::filters
