#pragma once
// Windows icon and cursor files hold several pictures of one icon; the editor opens the largest.

#include <QByteArray>

namespace vexlora {

// The index of the largest picture (by area, then by colour depth) in ICO or CUR data, judged by
// each picture's own header: the directory says 0 for every side of 256 or more. -1 when the data
// is not an icon directory. Pictures beyond the allocation limit are passed over.
int largest_icon_entry(const QByteArray& data);

}  // namespace vexlora
