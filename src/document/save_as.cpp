#include "document/save_as.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/file_names.h"
#include "document/numbered_save.h"

namespace vexlora {

QString pictures_folder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

QString pasted_naming_path() {
    return QDir(pictures_folder()).filePath(QStringLiteral("pasted"));
}

QString save_as_folder(const QString& source_path) {
    const QString folder = QFileInfo(source_path).absolutePath();
    if (QFileInfo(folder).isDir()) {
        return folder;
    }
    return pictures_folder();
}

QString save_as_proposal(const QString& source_path) {
    const QString folder = save_as_folder(source_path);
    const QString stem = source_stem(source_path);
    try {
        return QDir(folder).filePath(next_numbered_save_name_in(folder, stem));
    } catch (const std::exception&) {
        // Numbers too large to count on: the dialog still opens, with an unnumbered name.
        return QDir(folder).filePath(stem + QStringLiteral("_edited.png"));
    }
}

QString save_as_extension_list() {
    QStringList extensions;
    for (const QString& extension : file_format_extensions()) {
        extensions << QStringLiteral(".") + extension;
    }
    const QString last = extensions.takeLast();
    return extensions.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

bool is_source_file(const QString& target, const QString& source_path) {
    if (source_path.isEmpty()) {
        return false;  // a pasted picture: no file to keep
    }
    const QFileInfo target_info(target);
    const QFileInfo source_info(source_path);
    if (QDir::cleanPath(target_info.absoluteFilePath())
            .compare(QDir::cleanPath(source_info.absoluteFilePath()),
                     file_name_case_sensitivity()) == 0) {
        return true;
    }
    // Both must exist for the file system to compare them; a target that does not exist yet
    // cannot be the source.
    std::error_code error;
    return std::filesystem::equivalent(target_info.filesystemAbsoluteFilePath(),
                                       source_info.filesystemAbsoluteFilePath(), error) &&
           !error;
}

}  // namespace vexlora
