#pragma once
// Product photos: the subject trimmed to its box, scaled to fill a share of a canvas, centred on
// a background; and the subject's alpha as a mask picture. Both take the subject from the
// picture's transparency, cutting an opaque picture out first.

#include <QImage>
#include <QSize>
#include <QStringList>
#include <optional>

#include "tools/tool_declaration.h"

namespace vexlora {

extern const ToolDeclaration SUBJECT_CANVAS;  // the canvas layout
extern const ToolDeclaration SUBJECT_MASK;

// The canvas sizes the editor offers before a typed one: a square, then the social-media presets.
extern const char* const SQUARE_CANVAS_ITEM;
QStringList canvas_size_items();
// The size of one of those items; nothing for other texts.
std::optional<QSize> canvas_size_of(const QString& item_text);

// The picture's own transparency when it has any; otherwise the cut-out through the context's
// component.
QImage subject_of(const QImage& image, const ToolContext& context);

// The subject's box (alpha above 0) scaled with the Lanczos resampler so that it fills
// `layout.fill` of the canvas in its limiting direction, centred, over the background, with the
// shadow beneath it when asked. Throws std::runtime_error when no pixel is opaque at all, and
// std::length_error naming the limit when the canvas would be too large.
QImage subject_on_canvas(const QImage& subject, const CanvasLayout& layout);

}  // namespace vexlora
