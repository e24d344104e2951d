#pragma once
// The file name extensions of every picture format the editor opens, for the open dialogs.
// Opening itself goes by content (decode.h); the names only help the user find the files.

#include <QString>
#include <QStringList>

namespace vexlora {

// Sorted, lower case, without dots: Qt's raster readers (vector drawings are never opened) and
// the formats read through their own libraries (HEIC/HEIF, AVIF, JPEG XL).
QStringList readable_picture_extensions();

// The open dialogs' filter: the written formats' entry first, then all_pictures_filter().
QString open_picture_filter();
// "All Pictures (...)": every readable extension; the entry the open dialogs start on, so that
// no format that opens is hidden at first.
QString all_pictures_filter();

}  // namespace vexlora
