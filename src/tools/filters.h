#pragma once
// The tone sliders' computation: brightness, contrast, colour and sharpness by their factors,
// then the warmth tables, recomputed from the original picture. Pure; RGB only, alpha 255.

#include <QImage>

#include "document/tone_rendering.h"
#include "document/tone_settings.h"
#include "imaging/channel_lut.h"
#include "imaging/histogram.h"
#include "imaging/tone_chain.h"
#include "tools/tool_declaration.h"

namespace vexlora::filters {

constexpr double TEMPERATURE_SHIFT = 20.0;  // levels at warmth ±1

// The 256-entry tables of red, green (identity) and blue for warmth t in −1..1, entries
// rounded to the nearest level (halves up).
RgbLuts temperature_tables(double t);

// The whole slider computation as one pass over the picture. The original's histograms (for
// the contrast grey) are computed when not given.
ToneChain tone_chain(const QImage& original, const ToneSettings& settings,
                     const RgbHistograms* histograms = nullptr);

QImage apply_tone(const QImage& original, const ToneSettings& settings);
// The same, written over `dropped`'s pixels where apply_tone_chain_over can; `dropped` is not
// used afterwards.
QImage apply_tone_over(const QImage& dropped, const ToneSettings& settings);

// The sliders move in tenths of a setting.
inline constexpr int TONE_SLIDER_POSITIONS_PER_UNIT = 10;

// One slider's setting alone, computed by the same chain as the sliders together, so that a
// step of one setting and the slider cannot disagree. A slider runs no progress dialog.
extern const ToolDeclaration BRIGHTNESS;
extern const ToolDeclaration CONTRAST;
extern const ToolDeclaration SATURATION;
extern const ToolDeclaration SHARPNESS;
extern const ToolDeclaration TEMPERATURE;
// The five settings at once; a batch step only (the window's sliders are the five above).
extern const ToolDeclaration TONE;

// The tone setting a tone tool's parameter stands for (the sliders' and the steps' parameters);
// throws std::invalid_argument for any other parameter.
double ToneSettings::*tone_setting_of(const ParameterDeclaration& parameter);

// The slider's hot path: renders into one of two kept buffers, so that a run of slider steps
// touches no fresh pages. A buffer still shared (by the document, a snapshot) is never written.
// The original's histograms are kept while the original stays the same picture.
class ToneRenderer : public ToneRendering {
  public:
    QImage render(const QImage& original, const ToneSettings& settings) override;
    void release() override;
    std::vector<QImage> held() const override { return {buffers_[0], buffers_[1]}; }

  private:
    const RgbHistograms& histograms_of(const QImage& original);

    QImage buffers_[2];
    qint64 histogram_key_ = 0;
    RgbHistograms histograms_;
};

}  // namespace vexlora::filters
