#pragma once
// "Save As": where its dialog starts, and the one file it may never replace.

#include <QString>

#include "imaging/codecs/file_formats.h"

namespace vexlora {

// The user's pictures folder (the home folder where the system names none).
QString pictures_folder();

// What names the files written from a pasted picture, which has no source file: "pasted" in the
// pictures folder, so its outputs are pictures/pasted_edited_<n>.png, pasted_exported.<ext>, ….
QString pasted_naming_path();

// The source's folder, or the user's pictures folder when that folder is gone.
QString save_as_folder(const QString& source_path);

// That folder joined with the name the next numbered save of the source's stem takes there
// (<stem>_edited_<n>.png), or <stem>_edited.png where the numbers in use leave none to count on.
QString save_as_proposal(const QString& source_path);

// The extensions a chosen name may end in, every row's of imaging/codecs/file_formats.h, listed
// for the refusal: ".png, .jpg, … or .webp".
QString save_as_extension_list();

// Whether writing `target` would write over the source picture: the same path, or the same file
// reached through a symbolic or hard link.
bool is_source_file(const QString& target, const QString& source_path);

}  // namespace vexlora
