#pragma once
// The program directory and its optional picture assets, looked up at run time.

#include <QIcon>
#include <QString>

namespace vexlora {

extern const char* const APP_NAME;

extern const char* const APP_ICON_PATH;
extern const char* const VEXLORA_ICON_PATH;
extern const char* const LOGO_PATH;
extern const char* const ICON_BROWSE;
extern const char* const ICON_UNDO;
extern const char* const ICON_CLEAR_CANVAS;
extern const char* const ICON_RESET_EDIT;
extern const char* const ICON_SAVE;
extern const char* const ICON_FILTERS;
extern const char* const ICON_ENHANCE_MAIN;
extern const char* const ICON_BACKGROUND;
extern const char* const ICON_CROP_ROTATE;

// BASE_DIR: the absolute, link-resolved directory holding the program. Set once at start-up.
const QString& base_dir();
void set_base_dir(const QString& directory);
// The running executable's folder, links resolved. Needs the application object.
QString locate_program_directory();

// The asset's absolute path if the file exists, else an empty string.
QString asset_path(const char* file_name);
// The asset as an icon, or an empty icon when the file is missing.
QIcon asset_icon(const char* file_name);

// The program's own icon, built in (SVG, drawn by Qt's SVG icon plugin).
extern const char* const BUILT_IN_ICON;
// The asset icon (APP_ICON_PATH) when present, else the built-in icon.
QIcon window_icon();

}  // namespace vexlora
