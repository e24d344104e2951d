#pragma once
// Whether encoded picture data stops before its end or is damaged. Some readers (libjpeg, Qt's
// BMP and GIF readers) only warn about missing data and fill the rest with grey or black, which
// would pass a damaged picture off as a good one; libpng prints its complaint on standard error.

#include <QByteArray>

namespace vexlora {

// `format` is the reader's format name ("jpeg", "bmp", "gif", "png", "xbm"); other formats are
// checked by their readers and give false here.
bool is_truncated(const QByteArray& data, const QByteArray& format);

}  // namespace vexlora
