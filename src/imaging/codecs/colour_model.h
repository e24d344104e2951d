#pragma once
// The colour model pixels are stored in, and the one a colour profile is made for: a profile
// applies only to pixels of its own model.

#include <QByteArray>
#include <QImage>

namespace vexlora {

enum class ColourModel { Grey, Rgb, Cmyk, Other };

// The model the file stores its pixels in: from the file's own header where that is cheap to
// read (PNG, JPEG, TIFF), else from the reader's pixel format. Readers hand grey with alpha and
// CMYK over as RGB, so the decoded format alone does not tell them.
ColourModel stored_colour_model(const QByteArray& encoded, const QByteArray& format,
                                QImage::Format decoded);

// The data colour space an ICC profile's header names; Other for any other (Lab, XYZ, …) and
// for bytes too short to be a profile.
ColourModel icc_colour_model(const QByteArray& profile);

}  // namespace vexlora
