#include "batch/output_target.h"

#include <QDir>
#include <QTemporaryFile>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/file_write.h"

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
    check_replaceable(output, QString());
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(native_path(output), error))) {
        return;
    }
    // A link there is an existing output too: it would be replaced (never its target).
    if (existing == Existing::Refuse) {
        throw std::runtime_error(QStringLiteral("%1 exists; it is replaced only with --overwrite")
                                     .arg(QDir::toNativeSeparators(output))
                                     .toStdString());
    }
}

}  // namespace vexlora::batch
