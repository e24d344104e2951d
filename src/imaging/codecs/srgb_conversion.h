#pragma once
// Pictures whose file embeds a colour profile (ICC: Display P3, Adobe RGB, ProPhoto, …) hold
// their colours in that profile's numbers; the editor shows, edits and writes sRGB.

#include <QByteArray>
#include <QImage>

namespace vexlora {

// True when the encoded picture carries an ICC profile made for the colour model its pixels are
// stored in; `decoded` is the reader's picture of it, with the colour space the reader made.
// A profile for another model (grey on RGB pixels, RGB on grey, CMYK on either) is ignored, as
// colour-managed readers ignore it: applied anyway, it shifts every colour. A PNG's bare
// gAMA/cHRM chunks are not a profile: Qt turns them into a colour space, but such files are
// taken as they are.
bool has_fitting_profile(const QImage& decoded, const QByteArray& encoded,
                         const QByteArray& format);

// The decoded picture in sRGB numbers, tagged sRGB, in the precision it was decoded in (a
// 16-bit source is converted before it is reduced to 8 bits). A picture whose file has no
// fitting profile keeps its pixels byte for byte; any colour space Qt gave it is replaced by sRGB,
// so a writer never embeds a profile the numbers are not in.
// Throws PictureMemoryError when memory runs out.
QImage converted_to_srgb(QImage decoded, bool fitting_profile);

}  // namespace vexlora
