#pragma once

#include <QFont>
#include <QString>

namespace vexlora {

// The window's dark theme, one style sheet that cascades to every child and dialog.
QString neon_theme_style_sheet();

// The sheets of single widgets, kept here beside the theme they sit on.
extern const char* const FLASH_STYLE;        // a button for a moment after its click
extern const char* const PREVIEW_STYLE;      // the two preview boxes
extern const char* const BLUR_BUSY_STYLE;    // "Blur Background" while its dialog is open
extern const char* const BLUR_DIALOG_STYLE;  // the blur strength dialog
extern const char* const BLUR_LABEL_STYLE;   // its question

// "Segoe UI" bold at the given size (the platform substitutes where it is not installed).
QFont label_font(int point_size);

}  // namespace vexlora
