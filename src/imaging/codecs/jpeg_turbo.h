#pragma once
// JPEG straight between the file and the working image's RGBA layout, through libjpeg-turbo's
// TurboJPEG API: the decoder writes the working image itself and the encoder reads it, so a
// 12-megapixel photo skips Qt's intermediate 32-bit or 24-bit copy and its conversion pass.
// Both run on the same libjpeg-turbo as Qt's reader and writer, with the same settings, and
// answer only where their result is exactly Qt's; elsewhere they return nothing and the caller
// takes Qt's path, which then gives its usual pixels, colour space, texts and messages.

#include <QByteArray>
#include <QImage>
#include <optional>

namespace vexlora {

// The picture of a whole JPEG file in the working format, with the pixels, the density and the
// colour space (from an embedded profile) Qt's reader gives. Nothing for what only Qt's path
// handles exactly: a profile that converts the colours (one for the file's colour model, other
// than sRGB), comments (Qt keeps them as texts), CMYK and YCCK, and any data the library calls
// damaged or truncated, even where it would still make a picture. Throws PictureMemoryError
// when the working image cannot be allocated.
std::optional<QImage> decode_jpeg_directly(const QByteArray& file);

// The bytes Qt's writer makes from `image` (a working image) at `quality` (1..100): baseline,
// 4:2:0, standard Huffman tables, 72 dots per inch, alpha dropped, the colour space's profile
// where the image has one; texts are never written (a working image has none). Nothing where
// Qt's writer would split a profile over several segments, for a quality outside 1..100, where
// the library's environment settings (TJ_OPTIMIZE, TJ_ARITHMETIC, TJ_RESTART, TJ_PROGRESSIVE)
// would change the file, and when the library fails.
std::optional<QByteArray> encode_jpeg_directly(const QImage& image, int quality);

}  // namespace vexlora
