/*
 * Writes bytes to files and turns each failure into one message naming the file. Every step clears
 * errno just before the call it guards, so the system's reason is still there when Qt reports
 * none. write_and_sync pushes an already open file through to the disk, and write_file_atomically
 * goes through QSaveFile, which only replaces the target on commit.
 */
#include "imaging/encode.h"

#include <QDir>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include "imaging/working_image.h"

namespace vexlora {

namespace {

bool sync_to_disk(QFileDevice& file) {
#ifdef Q_OS_WIN
    // Windows has no fsync; _commit on the file's handle is its counterpart.
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

[[noreturn]] void throw_file_error(const QString& path, const QFileDevice& file, int error_number) {
    throw std::runtime_error(file_error_message(path, file, error_number));
}

}  // namespace

std::string file_error_message(const QString& path, const QFileDevice& file, int error_number) {
    // Qt often loses the reason on the way (a failed flush inside close or commit leaves
    // "Unknown error"); errno, taken right after the failing call, still has it.
    QString reason = file.errorString();
    // Qt's text counts only if the device also reports an error and the text is not the generic
    // "Unknown error".
    const bool qt_has_reason = !reason.isEmpty() && file.error() != QFileDevice::NoError &&
                               reason != QStringLiteral("Unknown error");
    // errno 0 means no call set a reason, so the Qt text is kept, or "Unknown error" if it is
    // empty.
    if (!qt_has_reason && error_number != 0) {
        reason = QString::fromLocal8Bit(std::strerror(error_number));
    } else if (reason.isEmpty()) {
        reason = QStringLiteral("Unknown error");
    }
    return (QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason).toStdString();
}

void write_and_sync(QFileDevice& file, const QString& shown_path, const QByteArray& bytes) {
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        throw_file_error(shown_path, file, errno);
    }
    errno = 0;
    if (!sync_to_disk(file)) {
        throw_file_error(shown_path, file, errno);
    }
}

void write_file_atomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        throw_file_error(path, file, errno);
    }
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // errno is copied first, because building the message and cancelling can both make further
        // system calls.
        const int error_number = errno;
        const std::string message = file_error_message(path, file, error_number);
        // Cancelling discards the partial temporary file, so the later destructor does not commit
        // it over the target.
        file.cancelWriting();
        throw std::runtime_error(message);
    }
    errno = 0;
    if (!file.commit()) {
        throw_file_error(path, file, errno);
    }
}

}  // namespace vexlora
