#pragma once
// The background tools' computations: each starts from the cut-out, the picture with its
// background made transparent by the segmentation component.

#include <QColor>
#include <QImage>
#include <QString>

namespace vexlora {

class ForegroundSegmenter;

// Hands the picture to the component as a fast PNG and checks what comes back: it must decode
// and have the picture's width and height. Throws std::runtime_error otherwise.
QImage cut_out(ForegroundSegmenter& segmenter, const QImage& image);

// "Remove Background": the foreground itself.
QImage background_removed(ForegroundSegmenter& segmenter, const QImage& image);

// "Replace Background Image": the foreground over the picture in `background_path`, stretched to
// the foreground's size with Lanczos resampling.
QImage background_replaced(ForegroundSegmenter& segmenter, const QImage& image,
                           const QString& background_path);

// "Change Background with Color": the foreground over an opaque fill of the colour's RGB.
QImage background_colored(ForegroundSegmenter& segmenter, const QImage& image, const QColor& color);

// "Blur Background": the foreground over the whole picture blurred with a Gaussian of standard
// deviation `radius` (0: unblurred).
QImage background_blurred(ForegroundSegmenter& segmenter, const QImage& image, int radius);

}  // namespace vexlora
