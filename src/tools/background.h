#pragma once
// The background tools' computations: each starts from the cut-out, the picture with its
// background made transparent by the segmentation component.

#include <QColor>
#include <QImage>
#include <QString>

#include "tools/tool_declaration.h"

namespace vexlora {

class Cancellation;
class ForegroundSegmenter;

// The four tools cut out with the context's component and watch its cancellation.
extern const ToolDeclaration REMOVE_BACKGROUND;
extern const ToolDeclaration REPLACE_BACKGROUND;  // the picture file
extern const ToolDeclaration COLOR_BACKGROUND;    // the colour
extern const ToolDeclaration BLUR_BACKGROUND;     // the radius
// "Select Subject": "Remove Background" told the subject's box (the window's; the batch step is
// remove-background=X,Y,W,H).
extern const ToolDeclaration SELECT_SUBJECT;

// "Remove Background", and the first step of every other background tool: hands the working
// image to the component and checks what comes back, which must have the picture's width and
// height. Throws std::runtime_error otherwise, and Cancelled when `cancel` (may be null) is
// requested meanwhile.
QImage cut_out(ForegroundSegmenter& segmenter, const QImage& image, Cancellation* cancel = nullptr);

// The cut-out of the subject inside `box` (the picture's pixels): transparent outside it.
// Throws std::invalid_argument naming the picture's size when the box is not wholly within the
// picture, and otherwise as cut_out.
QImage cut_out_in_box(ForegroundSegmenter& segmenter, const QImage& image,
                      const PixelRectangle& box, Cancellation* cancel = nullptr);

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
