/*
 * Holds the shell's styling. The single-widget sheets are plain Latin-1 C strings, which callers
 * wrap with QString::fromLatin1. The window-wide sheet is returned as a QString built by
 * QStringLiteral. The bold label font is made on request. Nothing here keeps state beyond the
 * constants.
 */
#include "ui/shell/theme.h"

namespace vexlora {

// Plain C strings defined once here and shared with every translation unit through the header's
// extern declarations.
const char* const FLASH_STYLE =
    "background-color: #FF3CAC; color: #FFFFFF; border-radius: 8px; padding: 8px 14px; "
    "font-weight: bold;";
const char* const PREVIEW_STYLE =
    "background-color: #1A1A26; border: 1px solid #33334A; border-radius: 6px;";
const char* const BLUR_BUSY_STYLE =
    "background-color: #0040AA; color: #DDDDDD; border-radius: 4px; padding: 8px 14px;";
const char* const BLUR_DIALOG_STYLE = "QDialog { background-color: #181824; color: #FFFFFF; }";
const char* const BLUR_LABEL_STYLE = "color: #CCCCCC;";

// Each call returns the same sheet. The selected tab's rule only adds a border on top of the
// gradient tab rule. The hover and disabled rules override the plain button colour for those
// states.
QString neon_theme_style_sheet() {
    return QStringLiteral(
        "QMainWindow { background-color: #111119; }\n"
        "QWidget { background-color: #111119; color: #F5F5F5; font-family: \"Segoe UI\"; "
        "font-size: 10pt; }\n"
        "QTabWidget::pane { border: 1px solid #2D2D3A; background: #181824; }\n"
        "QTabBar::tab { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, "
        "stop: 0 #7B2FF7, stop: 0.5 #FF3CAC, stop: 1 #0078FF); color: #FFFFFF; "
        "padding: 6px 14px; margin-right: 2px; border-top-left-radius: 6px; "
        "border-top-right-radius: 6px; }\n"
        "QTabBar::tab:selected { border: 3px solid #00FF00; }\n"
        "QLineEdit, QComboBox { background-color: #1E1E2A; border: 1px solid #3A3A4A; "
        "border-radius: 4px; padding: 4px; color: #FFFFFF; }\n"
        "QPushButton { background-color: #404040; color: #FFFFFF; border-radius: 4px; "
        "padding: 8px 14px; font-weight: bold; }\n"
        "QPushButton:hover { background-color: #0A8CFF; }\n"
        "QPushButton:disabled { background-color: #333344; color: #777788; }\n");
}

// Each call builds a new font. The size is passed through unchanged, so a zero or negative point
// size is left to QFont's own handling.
QFont label_font(int point_size) {
    QFont font(QStringLiteral("Segoe UI"), point_size);
    font.setBold(true);
    return font;
}

}  // namespace vexlora
