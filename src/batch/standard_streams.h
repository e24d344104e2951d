#pragma once
// INPUT and OUTPUT "-" of the single-file form: the picture's bytes from standard input, the
// result's bytes to standard output, as image tools do.

#include <QByteArray>
#include <QString>

namespace vexlora::batch {

bool is_standard_stream(const QString& path);

// Reads standard input to its end; throws std::runtime_error when it fails or holds more than the
// editor reads from a file.
QByteArray read_standard_input();

// Throws std::runtime_error with the system's reason when not every byte is written.
void write_standard_output(const QByteArray& bytes);

}  // namespace vexlora::batch
