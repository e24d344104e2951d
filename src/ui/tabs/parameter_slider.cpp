/*
 * Maps a parameter's real values to integer slider positions by its positions-per-unit scale,
 * writes a position as text, and builds both the slider and a value label from that one mapping.
 * The label measures every position's text once per font and reports the widest as its size hint,
 * so the layout never resizes it as the slider moves. The slider and the label both start at the
 * declared default, so they agree before the first change is shown.
 */
#include "ui/tabs/parameter_slider.h"

#include <QFontMetrics>
#include <QSlider>
#include <algorithm>

namespace vexlora {

int slider_position(const ParameterDeclaration& parameter, double value) {
    // Rounds to the nearest position: with 10 positions per unit, 1.26 gives position 13.
    return qRound(value * parameter.slider.positions_per_unit);
}

double slider_value(const ParameterDeclaration& parameter, int position) {
    return position / double(parameter.slider.positions_per_unit);
}

QString slider_text(const ParameterDeclaration& parameter, int position, const QString& unit) {
    int decimals = 0;
    // Counts one decimal for each division by ten that leaves the scale above 1. A scale of 100
    // gives 2 decimals and a scale of 1 gives none; 25 also gives 2 (25, then 2).
    for (int scale = parameter.slider.positions_per_unit; scale > 1; scale /= 10) {
        ++decimals;
    }
    return QString::number(slider_value(parameter, position), 'f', decimals) + unit;
}

SliderValueLabel::SliderValueLabel(const ParameterDeclaration& parameter, const QString& unit)
    : parameter_(parameter), unit_(unit) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    show_position(slider_position(parameter, parameter.default_value));
}

void SliderValueLabel::show_position(int position) {
    setText(slider_text(parameter_, position, unit_));
}

// Measured once per font: every position's text, since a font's digits need not share a width.
int SliderValueLabel::widest_text() const {
    // A negative width means nothing has been measured yet; a font that differs from the one
    // measured also forces a new measurement.
    if (measured_width_ < 0 || measured_font_ != font()) {
        const QFontMetrics metrics(font());
        int widest = 0;
        const int last = slider_position(parameter_, parameter_.slider.maximum);
        // Every integer position from minimum to maximum is measured, so the cost grows with span
        // times scale: a span of 0 to 100 at 10 per unit measures 1001 texts.
        for (int p = slider_position(parameter_, parameter_.slider.minimum); p <= last; ++p) {
            widest = std::max(widest, metrics.horizontalAdvance(slider_text(parameter_, p, unit_)));
        }
        measured_font_ = font();
        measured_width_ = widest;
    }
    return measured_width_;
}

QSize SliderValueLabel::sizeHint() const {
    const QSize shown = QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    // The width ignores the text now shown, so the hint holds for every value; only the height
    // comes from QLabel.
    return {widest_text() + margins.left() + margins.right() + 2 * margin(), shown.height()};
}

QSize SliderValueLabel::minimumSizeHint() const {
    // With the minimum equal to the hint, the layout cannot squeeze the label below the widest
    // value.
    return sizeHint();
}

QSlider* make_parameter_slider(const ParameterDeclaration& parameter) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(slider_position(parameter, parameter.slider.minimum),
                     slider_position(parameter, parameter.slider.maximum));
    slider->setValue(slider_position(parameter, parameter.default_value));
    return slider;
}

}  // namespace vexlora
