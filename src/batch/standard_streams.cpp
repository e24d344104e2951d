/*
 * Reads a picture's bytes from standard input and writes a result's bytes to standard output; on
 * Windows each stream is switched to binary mode first. Reading takes pieces of BYTES_PER_MB until
 * an empty read. It throws on a device error or once the total passes the allocation limit.
 * Writing throws unless every byte is written and flushed.
 */
#include "batch/standard_streams.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>

#include "batch/command_line.h"
#include "imaging/working_image.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace vexlora::batch {
namespace {

// The same cap as the editor's allocations, so standard input is held to what a file may hold.
constexpr qint64 LIMIT_BYTES = ALLOCATION_LIMIT_BYTES;

// Pictures are bytes: no newline translation.
void make_binary(std::FILE* stream) {
#ifdef _WIN32
    // Without this, Windows would translate line-end bytes inside the picture data.
    _setmode(_fileno(stream), _O_BINARY);
#else
    (void)stream;
#endif
}

}  // namespace

bool is_standard_stream(const QString& path) {
    return path == QLatin1String(STANDARD_STREAM);
}

QByteArray read_standard_input() {
    // Must come before the open, so QFile reads the stream in binary.
    make_binary(stdin);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        throw std::runtime_error(in.errorString().toStdString());
    }
    // In pieces, so a stream that never ends (/dev/zero) stops at the limit instead of filling
    // the memory.
    QByteArray bytes;
    for (;;) {
        const QByteArray piece = in.read(BYTES_PER_MB);
        if (in.error() != QFileDevice::NoError) {
            throw std::runtime_error(
                QStringLiteral("standard input: %1").arg(in.errorString()).toStdString());
        }
        // An empty piece with no error is the end of input; an empty input returns an empty array.
        if (piece.isEmpty()) {
            return bytes;
        }
        bytes += piece;
        // Checked after the append, so the total may pass the limit by up to one piece before the
        // read fails.
        if (bytes.size() > LIMIT_BYTES) {
            throw std::runtime_error(
                QStringLiteral("Standard input holds more than the %1 MB this editor reads.")
                    .arg(ALLOCATION_LIMIT_MB)
                    .toStdString());
        }
    }
}

void write_standard_output(const QByteArray& bytes) {
    make_binary(stdout);
    QFile out;
    // A failed open stops before the write. A short write or a failed flush throws the device's
    // error string.
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
        !out.flush()) {
        throw std::runtime_error(out.errorString().toStdString());
    }
}

}  // namespace vexlora::batch
