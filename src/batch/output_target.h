#pragma once
// Where a result may be written: never over the input picture, never over a device, FIFO or other
// special file, and over an existing file or link only when the caller allows it.

#include <QString>

namespace vexlora::batch {

// True when both paths name one existing file, also through a symbolic or hard link.
bool is_same_file(const QString& a, const QString& b);

// True when the file has more than one hard link: only then can another path that resolves
// elsewhere name it.
bool has_hard_links(const QString& path);

// Throws std::runtime_error naming the folder when a file cannot be created in it, so a run that
// could write nothing fails before its first picture. Tried with a file, removed at once:
// permission bits alone do not tell a read-only file system.
void check_folder_is_writable(const QString& folder);

enum class Existing { Replace, Refuse };

// Throws std::runtime_error naming `output` when it must not be written: it exists and is not a
// regular file or a link (check_replaceable), or it exists and `existing` is Refuse.
void check_output_target(const QString& output, Existing existing);

}  // namespace vexlora::batch
