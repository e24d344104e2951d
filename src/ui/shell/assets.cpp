/*
 * Keeps the program directory in one process-wide string and resolves asset names against it. A
 * path is returned only when it names an existing file. The icon helpers build on that lookup, and
 * the window icon falls back to a compiled-in resource. set_base_dir should come first: until then
 * the string is empty, and QDir resolves names against the working directory.
 */
#include "ui/shell/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vexlora {

const char* const APP_NAME = "Vexlora";

const char* const APP_ICON_PATH = "Vexlora.ico";
const char* const VEXLORA_ICON_PATH = "Vexlora.png";
const char* const LOGO_PATH = "Mylogo.png";
const char* const ICON_BROWSE = "icon_browse.png";
const char* const ICON_UNDO = "icon_undo.png";
const char* const ICON_CLEAR_CANVAS = "icon_Clear_Canvas.png";
const char* const ICON_RESET_EDIT = "icon_Reset_Edit.png";
const char* const ICON_SAVE = "icon_save.png";
const char* const ICON_FILTERS = "icon_filters.png";
const char* const ICON_ENHANCE_MAIN = "icon_enhance_main.png";
const char* const ICON_BACKGROUND = "icon_background.png";
const char* const ICON_CROP_ROTATE = "icon_crop_rotate.png";
// The leading colon makes this a Qt resource path, read from the binary rather than from disk.
const char* const BUILT_IN_ICON = ":/vexlora.svg";

namespace {

QString& base_dir_storage() {
    // Empty until set_base_dir assigns it. As a function-local static, it is initialised on first
    // use.
    static QString directory;
    return directory;
}

}  // namespace

const QString& base_dir() {
    return base_dir_storage();
}

void set_base_dir(const QString& directory) {
    base_dir_storage() = directory;
}

QString locate_program_directory() {
    // Qt asks the system for the running executable (not argv[0], which may be a bare name or
    // lose characters outside the code page); links are resolved as BASE_DIR requires.
    const QString directory = QCoreApplication::applicationDirPath();
    // canonicalPath gives an empty string when the path cannot be resolved, and the unresolved
    // directory is kept instead.
    const QString resolved = QDir(directory).canonicalPath();
    return resolved.isEmpty() ? directory : resolved;
}

QString asset_path(const char* file_name) {
    const QString path = QDir(base_dir()).absoluteFilePath(QString::fromLatin1(file_name));
    // Only a regular file counts. A directory or a missing name yields an empty string, which
    // callers test for.
    return QFileInfo(path).isFile() ? path : QString();
}

QIcon asset_icon(const char* file_name) {
    const QString path = asset_path(file_name);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QIcon window_icon() {
    const QString path = asset_path(APP_ICON_PATH);
    // Falls back to the built-in SVG, so the window gets an icon even with no asset files beside
    // the program.
    return QIcon(path.isEmpty() ? QString::fromLatin1(BUILT_IN_ICON) : path);
}

}  // namespace vexlora
