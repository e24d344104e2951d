#pragma once
// A slider for a parameter that declares one (ParameterDeclaration::slider): its range and
// positions per unit from the declaration, and a value label that keeps one width for every
// value of that range, so the groove does not change length under a still mouse as the value's
// text grows or shrinks.

#include <QLabel>
#include <QString>

#include "tools/tool_declaration.h"

class QSlider;

namespace vexlora {

int slider_position(const ParameterDeclaration& parameter, double value);
double slider_value(const ParameterDeclaration& parameter, int position);
// The value a position stands for, with as many decimals as one position holds, then `unit`.
QString slider_text(const ParameterDeclaration& parameter, int position, const QString& unit = {});

class SliderValueLabel : public QLabel {
  public:
    // Shows the parameter's starting value.
    explicit SliderValueLabel(const ParameterDeclaration& parameter, const QString& unit = {});

    void show_position(int position);

    // As wide as the widest value of the range in the label's current font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    int widest_text() const;

    const ParameterDeclaration& parameter_;
    QString unit_;
    mutable QFont measured_font_;
    mutable int measured_width_ = -1;
};

// A horizontal slider over the parameter's span, at its default, with no connection yet.
QSlider* make_parameter_slider(const ParameterDeclaration& parameter);

}  // namespace vexlora
