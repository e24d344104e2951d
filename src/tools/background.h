#pragma once
// The background tools' computations: each starts from the cut-out, the picture with its
// background made transparent by the segmentation component.

#include <QColor>
#include <QImage>
#include <QString>

#include "tools/tool_action.h"

namespace vexlora {

class Cancellation;
class ForegroundSegmenter;

inline constexpr ActionTexts REMOVE_BACKGROUND{"Remove Background", "Removing background",
                                               "Background removal failed"};
inline constexpr ActionTexts REPLACE_BACKGROUND{"Replace Background Image", "Replacing background",
                                                "Replace background failed"};
inline constexpr ActionTexts COLOR_BACKGROUND{
    "Change Background with Color", "Changing background color", "Change background color failed"};
inline constexpr ActionTexts BLUR_BACKGROUND{"Blur Background", "Blurring background",
                                             "Blur background failed"};

// "Remove Background", and the first step of every other background tool: hands the working
// image to the component and checks what comes back, which must have the picture's width and
// height. Throws std::runtime_error otherwise, and Cancelled when `cancel` (may be null) is
// requested meanwhile.
QImage cut_out(ForegroundSegmenter& segmenter, const QImage& image, Cancellation* cancel = nullptr);

// The picture to put behind the subject, read before any cut-out so that a missing or
// undecodable file is reported at once. Throws std::runtime_error naming the file.
QImage load_background_picture(const QString& path);

// "Replace Background Image": the foreground over `background`, stretched to the foreground's
// size with Lanczos resampling.
QImage background_replaced(ForegroundSegmenter& segmenter, const QImage& image,
                           const QImage& background, Cancellation* cancel = nullptr);

// "Change Background with Color": the foreground over an opaque fill of the colour's RGB.
QImage background_colored(ForegroundSegmenter& segmenter, const QImage& image, const QColor& color,
                          Cancellation* cancel = nullptr);

// "Blur Background": the foreground over the whole picture blurred with a Gaussian of standard
// deviation `radius` (0: unblurred).
QImage background_blurred(ForegroundSegmenter& segmenter, const QImage& image, int radius,
                          Cancellation* cancel = nullptr);

}  // namespace vexlora
