/*
 * Writes bytes into a hidden temporary file beside the target name and renames it onto that name
 * only after every byte is flushed and synced, so the name shows either its old entry or the
 * complete new file. PendingFile owns that temporary file from creation, through writing, to one
 * of its two publish calls; its destructor removes the file when neither succeeded. A process-wide
 * flag set by abandon_writes is checked before a temporary file is made, between written blocks
 * and before publishing, and each check throws WriteAbandoned. Failures become std::runtime_error
 * messages naming the file, with errno supplying the reason where Qt gives none.
 */
#include "core/file_write.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace vexlora {

namespace {

namespace fs = std::filesystem;

// Lock-free, so the store in abandon_writes needs no lock and can run in a signal handler.
std::atomic<bool> abandoned{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "abandon_writes is called from signal handlers");

// 1 MiB per write call; the abandon flag is checked before each block.
constexpr qsizetype WRITE_BLOCK_BYTES = qsizetype{1} << 20;
// Random names tried before giving up; only a name already taken (EEXIST) moves on to the next
// try.
constexpr int MAX_NAME_ATTEMPTS = 100;
const QString TEMPORARY_PREFIX = QStringLiteral(".vexlora-save-");

// Read and write for everyone; the open reduces these by the process umask, as for any new file.
const auto NEW_FILE_PERMISSIONS = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadUser | QFileDevice::WriteUser |
                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther;
// Owner-only, so a temporary file meant to replace a protected file is not readable by others
// before it gets the original's permissions.
const auto PRIVATE_PERMISSIONS = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ReadUser | QFileDevice::WriteUser;

// Wide native form on Windows, Qt's file-name encoding elsewhere, so non-ASCII names reach the
// system as Qt itself would pass them.
fs::path native_path(const QString& path) {
#ifdef Q_OS_WIN
    return fs::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Pushes written data from the system's cache to the device; flush beforehand empties only Qt's
// own buffer.
bool sync_to_disk(QFileDevice& file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// The file's own error text, or the system's description of `error_number` where Qt lost it
// on the way (a failed flush inside close leaves "Unknown error"; errno, taken right after the
// failing call, still has it).
QString error_reason(const QFileDevice& file, int error_number) {
    QString reason = file.errorString();
    const bool qt_has_reason = !reason.isEmpty() && file.error() != QFileDevice::NoError &&
                               reason != QStringLiteral("Unknown error");
    // Example: a close whose flush failed leaves Qt with "Unknown error" but errno ENOSPC, so the
    // reason becomes strerror's text for ENOSPC; with neither a Qt reason nor an errno, the reason
    // is "Unknown error".
    if (!qt_has_reason && error_number != 0) {
        reason = QString::fromLocal8Bit(std::strerror(error_number));
    } else if (reason.isEmpty()) {
        reason = QStringLiteral("Unknown error");
    }
    return reason;
}

// "Cannot save {name} in the folder {folder}: {reason}": what a user needs to keep the edit
// elsewhere.
[[noreturn]] void throw_cannot_save(const QString& path, const QString& reason) {
    const QFileInfo info(path);
    throw std::runtime_error(QStringLiteral("Cannot save %1 in the folder %2: %3")
                                 .arg(info.fileName(), shown(info.absolutePath()), reason)
                                 .toStdString());
}

[[noreturn]] void throw_file_error(const QString& path, const QFileDevice& file, int error_number) {
    throw std::runtime_error(file_error_message(path, file, error_number));
}

void throw_if_abandoned() {
    if (writes_abandoned()) {
        throw WriteAbandoned();
    }
}

QString random_suffix() {
    static const char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i) {
        // Six characters, each drawn uniformly from the 62 letters and digits.
        suffix += QLatin1Char(ALPHABET[QRandomGenerator::global()->bounded(62)]);
    }
    return suffix;
}

bool is_regular_file_entry(const QString& path) {
    std::error_code error;
    // symlink_status looks at the entry itself, so a link to a regular file does not count and the
    // new file gets fresh permissions; an error also yields false.
    return fs::is_regular_file(fs::symlink_status(native_path(path), error));
}

// Renames without ever replacing an entry; file_exists when the name is taken.
std::error_code rename_without_replacing(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target name exists, so no entry is
    // replaced.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    // With the flag, the rename fails with EEXIST rather than replacing, which publish_new sees as
    // errc::file_exists.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return {};
    }
    // EINVAL or ENOSYS means the kernel or file system lacks the flag, so the hard-link route is
    // tried; any other error, EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS) {
        return std::error_code(errno, std::generic_category());
    }
#endif
    // A hard link never replaces either.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return {};
    }
    const int link_error = errno;
    // A taken name gives EEXIST here and is returned; the three listed errors are taken to mean
    // the file system has no hard links, so the check-then-rename below runs.
    if (link_error != EPERM && link_error != EOPNOTSUPP && link_error != ENOSYS) {
        return std::error_code(link_error, std::generic_category());
    }
    // A file system without hard links (FAT): the name is checked right before the rename.
    struct stat entry {};
    // lstat sees a dangling link too, so any entry at the name counts as taken.
    if (::lstat(target.constData(), &entry) == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (::rename(source.constData(), target.constData()) == 0) {
        return {};
    }
    return std::error_code(errno, std::generic_category());
#endif
}

}  // namespace

void abandon_writes() {
    abandoned.store(true);
}

void resume_writes() {
    abandoned.store(false);
}

bool writes_abandoned() {
    return abandoned.load();
}

// Creates the temporary file exclusively (NewOnly) under a random name in the target's folder,
// retrying on name clashes; on return it is open for writing.
PendingFile::PendingFile(const QString& path) : shown_path_(path) {
    throw_if_abandoned();
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // Replacing a regular file keeps its permissions (the temporary file stays private until it
    // has them); anything else gets those of a new file, less the umask.
    const bool replaces_file = is_regular_file_entry(path);
    const QFileDevice::Permissions permissions =
        replaces_file ? PRIVATE_PERMISSIONS : NEW_FILE_PERMISSIONS;
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        file_.setFileName(QDir(folder).filePath(TEMPORARY_PREFIX + random_suffix()));
        // errno is cleared before each call it is read after, so a value left by an earlier call
        // is not reported as this one's reason.
        errno = 0;
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
            if (replaces_file) {
                // The replaced file's permissions are copied only once the private file is open,
                // so the file is never readable more widely than the original.
                file_.setPermissions(QFileInfo(path).permissions());
            }
            return;
        }
        const int error_number = errno;
        if (error_number == EEXIST) {
            continue;
        }
        // ENOENT with a missing folder gets a plain reason instead of the system's text.
        if (error_number == ENOENT && !QFileInfo(folder).exists()) {
            throw_cannot_save(path, QStringLiteral("the folder does not exist"));
        }
        throw_cannot_save(path, error_reason(file_, error_number));
    }
    // Reached only when all 100 random names were taken.
    throw_cannot_save(path, QStringLiteral("no free temporary name"));
}

PendingFile::~PendingFile() {
    // An unpublished temporary file, as after a write or publish that threw, is closed and
    // removed; after a rename the name belongs to the target and is left alone.
    if (!published_ && !file_.fileName().isEmpty()) {
        file_.close();
        QFile::remove(file_.fileName());
    }
}

void PendingFile::write(const QByteArray& bytes) {
    write_and_sync(file_, shown_path_, bytes);
}

void PendingFile::close_for_publishing(const QString& path) {
    throw_if_abandoned();
    errno = 0;
    // Closing flushes Qt's buffer; an error there, such as a full disk, is reported with the errno
    // taken right after it.
    file_.close();
    if (file_.error() != QFileDevice::NoError) {
        throw_file_error(path, file_, errno);
    }
}

void PendingFile::publish_replacing(const QString& path, const QString& kept_file) {
    // The target is checked first; a refusal throws and the destructor removes the temporary file.
    check_replaceable(path, kept_file);
    close_for_publishing(path);
    std::error_code error;
    // fs::rename replaces a file or link at the name; on failure the temporary file stays
    // unpublished and the destructor removes it.
    fs::rename(native_path(file_.fileName()), native_path(path), error);
    if (error) {
        throw_cannot_save(path, QString::fromStdString(error.message()));
    }
    published_ = true;
}

bool PendingFile::publish_new(const QString& path) {
    close_for_publishing(path);
    const std::error_code error = rename_without_replacing(file_.fileName(), path);
    // A taken name is not an error: the caller gets false, the temporary file stays closed and
    // unpublished, and publish_new may be called again with another name.
    if (error == std::errc::file_exists) {
        return false;
    }
    if (error) {
        throw_cannot_save(path, QString::fromStdString(error.message()));
    }
    published_ = true;
    return true;
}

void check_replaceable(const QString& path, const QString& kept_file) {
    std::error_code error;
    const fs::path entry = native_path(path);
    const fs::file_status status = fs::symlink_status(entry, error);
    // none results when symlink_status failed for another reason than a missing entry; such a name
    // is let through to the rename.
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none ||
        fs::is_symlink(status)) {
        return;  // a missing name, or a link: renaming replaces the link itself
    }
    if (!fs::is_regular_file(status)) {
        // Renaming over a device or FIFO would replace it with a plain file.
        throw std::runtime_error(
            QStringLiteral("%1 exists and is not a regular file; it is left as it is")
                .arg(shown(path))
                .toStdString());
    }
    // equivalent compares the files themselves, not their names, so a hard link or another path to
    // kept_file is caught; an error, such as a missing kept_file, lets the save go on.
    if (!kept_file.isEmpty() && fs::equivalent(entry, native_path(kept_file), error) && !error) {
        throw std::runtime_error(QStringLiteral("%1 is the source picture itself (the same file "
                                                "under another name); it is never overwritten")
                                     .arg(shown(path))
                                     .toStdString());
    }
}

void write_file_atomically(const QString& path, const QByteArray& bytes, const QString& kept_file) {
    check_replaceable(path, kept_file);  // before any work
    PendingFile pending(path);
    pending.write(bytes);
    pending.publish_replacing(path, kept_file);
}

std::string file_error_message(const QString& path, const QFileDevice& file, int error_number) {
    return (shown(path) + QStringLiteral(": ") + error_reason(file, error_number)).toStdString();
}

// Blocks let the abandon flag stop a large write midway; afterwards flush empties Qt's buffer and
// sync_to_disk the system's cache.
void write_and_sync(QFileDevice& file, const QString& shown_path, const QByteArray& bytes) {
    for (qsizetype offset = 0; offset < bytes.size(); offset += WRITE_BLOCK_BYTES) {
        throw_if_abandoned();
        // Example: 2.5 MiB is written as 1 MiB, 1 MiB, then 0.5 MiB; an empty array writes nothing
        // but is still flushed and synced.
        const qsizetype length = std::min(WRITE_BLOCK_BYTES, bytes.size() - offset);
        errno = 0;
        if (file.write(bytes.constData() + offset, length) != length) {
            throw_file_error(shown_path, file, errno);
        }
    }
    errno = 0;
    if (!file.flush()) {
        throw_file_error(shown_path, file, errno);
    }
    errno = 0;
    if (!sync_to_disk(file)) {
        throw_file_error(shown_path, file, errno);
    }
}

}  // namespace vexlora
