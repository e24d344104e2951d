#pragma once
// What a working image's alpha says about its subject: whether it has any transparency, where
// the subject lies, and the alpha itself as a picture.

#include <QImage>
#include <QRect>

namespace vexlora {

// True when some pixel is not fully opaque (a picture without an alpha channel has none).
bool has_transparency(const QImage& image);

// The smallest rectangle holding every pixel whose alpha is above 0; empty when there is none.
QRect subject_bounds(const QImage& image);

// The alpha as an opaque grey working image: the subject white, the background black.
QImage alpha_as_grey(const QImage& image);

}  // namespace vexlora
