#pragma once
// Numbered copies beside the source: <stem>_edited_<n>.png, one above the highest number used,
// never replacing an existing file.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vexlora {

// The highest n among names "<stem>_edited_<n>.png" (the stem compared as plain text, the
// digits read only before the final ".png", leading zeros allowed), or 0 when there is none.
qint64 highest_saved_number(const QStringList& names, const QString& stem,
                            Qt::CaseSensitivity sensitivity);

QString numbered_save_name(const QString& stem, qint64 number);

// The name the next save of that stem takes among the given folder entries.
QString next_numbered_save_name(const QStringList& names, const QString& stem,
                                Qt::CaseSensitivity sensitivity);

// The same among the entries of `folder` as they are now (none when it cannot be listed).
QString next_numbered_save_name_in(const QString& folder, const QString& stem);

// Writes the bytes beside the source under the next numbered name and returns the full path.
// The data is written once to a temporary file beside it (file_write.h), then renamed without
// replacing any entry, not even a link: if the name has appeared meanwhile, the number goes up.
// Throws std::runtime_error naming the file with the system's reason when it cannot be written, or
// when the numbers in use leave none to count on.
QString write_numbered_copy(const QString& source_path, const QByteArray& bytes);

}  // namespace vexlora
