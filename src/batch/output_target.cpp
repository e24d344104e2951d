#include "batch/output_target.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vexlora::batch {
namespace {

std::filesystem::path native_path(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

bool is_same_file(const QString& a, const QString& b) {
    std::error_code error;
    // Compares the files themselves (device and file number), so links are seen through; false
    // when either is missing.
    return std::filesystem::equivalent(native_path(a), native_path(b), error) && !error;
}

bool has_hard_links(const QString& path) {
    std::error_code error;
    const auto count = std::filesystem::hard_link_count(native_path(path), error);
    return !error && count > 1;
}

void check_folder_is_writable(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vexlora-probe-XXXXXX")));
    if (!probe.open()) {
        throw std::runtime_error(QStringLiteral("cannot write in the folder %1: %2")
                                     .arg(QDir::toNativeSeparators(folder), probe.errorString())
                                     .toStdString());
    }
}

void check_output_target(const QString& output, Existing existing) {
    const QFileInfo info(output);
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    const QString shown = QDir::toNativeSeparators(output);
    // Renaming over a device or FIFO would replace it with a plain file.
    if (!info.isFile()) {
        throw std::runtime_error(QStringLiteral("%1 exists and is not a regular file; it is left "
                                                "as it is")
                                     .arg(shown)
                                     .toStdString());
    }
    if (existing == Existing::Refuse) {
        throw std::runtime_error(QStringLiteral("%1 exists; it is replaced only with --overwrite")
                                     .arg(shown)
                                     .toStdString());
    }
}

}  // namespace vexlora::batch
