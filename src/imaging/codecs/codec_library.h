#pragma once
// libheif and libjxl, and what they pull in (x265, de265, dav1d, aom, hwy, brotli), are opened
// when a picture needs them rather than linked: mapping them, relocating them and running their
// static initialisers would be paid in every start of the programs, most of which never read
// such a picture (bench_batch's BM_SmallJpegToPngAgainstConvert measures a short run whole). A
// missing library is then a reportable failure of that picture alone.

#include <QString>

namespace vexlora {

// Opens the library by its soname (the system's library folders); throws std::runtime_error
// naming the picture's format and the library when it cannot be loaded.
void* open_codec_library(const char* soname, const QString& format_name);

// The address of `name` in a library open_codec_library returned; throws std::runtime_error
// naming the format and the library when it lacks it (a library of another version).
void* codec_library_symbol(void* library, const char* soname, const char* name,
                           const QString& format_name);

}  // namespace vexlora
