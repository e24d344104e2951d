#pragma once

#include <QFont>
#include <QString>

namespace vexlora {

// The window's dark theme, one style sheet that cascades to every child and dialog.
QString neon_theme_style_sheet();

// "Segoe UI" bold at the given size (the platform substitutes where it is not installed).
QFont label_font(int point_size);

}  // namespace vexlora
