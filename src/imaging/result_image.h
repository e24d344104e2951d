#pragma once

#include <QImage>

namespace vexlora {

// A new, uninitialised working image for an operation's result. On Linux a large one asks for
// transparent huge pages: touching a fresh 4 KiB page costs 11-14 µs here, so a 12-megapixel
// result would spend more time in page faults than in its computation. Elsewhere, and when
// huge pages are not granted, it is an ordinary allocation. Throws std::bad_alloc.
QImage allocate_result_image(int width, int height);

}  // namespace vexlora
