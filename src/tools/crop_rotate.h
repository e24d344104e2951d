#pragma once
// Turning, mirroring, straightening and cropping: the batch steps, the editor's controls, the
// readers of a typed rectangle and ratio, and what the orientation tag says in plain words.
// A control and its step compute through the same function, so they give the same bytes.

#include <QString>
#include <stdexcept>
#include <vector>

#include "imaging/crop.h"
#include "imaging/crop_geometry.h"
#include "tools/tool_declaration.h"

namespace vexlora::crop_rotate {

// The batch steps: rotate=90|180|270 (clockwise), flip=horizontal|vertical, crop=WxH+X+Y,
// crop-ratio=W:H, straighten=DEGREES, auto-orient.
extern const ToolDeclaration ROTATE_STEP;
extern const ToolDeclaration FLIP_STEP;
extern const ToolDeclaration CROP_STEP;
extern const ToolDeclaration CROP_RATIO_STEP;
extern const ToolDeclaration STRAIGHTEN_STEP;
extern const ToolDeclaration AUTO_ORIENT_STEP;

// The editor's controls: no values but STRAIGHTEN's (degrees, its slider) and APPLY_CROP's (the
// rectangle). UPRIGHT applies ToolContext::stored_orientation. A successful ROTATE_*, FLIP_*
// or UPRIGHT is a turn (EditSession::mark_turned).
extern const ToolDeclaration ROTATE_LEFT;
extern const ToolDeclaration ROTATE_RIGHT;
extern const ToolDeclaration FLIP_HORIZONTAL;
extern const ToolDeclaration FLIP_VERTICAL;
extern const ToolDeclaration UPRIGHT;
extern const ToolDeclaration STRAIGHTEN;
extern const ToolDeclaration APPLY_CROP;

// The controls above, in the order the tab shows them.
const std::vector<const ToolDeclaration*>& controls();

// Thrown by the readers; what() is the message the user sees.
struct CropValueError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// "W x H + X + Y" (white space allowed around each part, "x" or "X", ASCII digits): W × H
// pixels whose top-left corner is X pixels from the left and Y from the top. A number too large
// to hold reads as the largest one, which the crop then refuses as outside the picture.
PixelRectangle parse_crop_rectangle(const QString& text);
// "W:H" with positive numbers ("16:9", "1.91:1").
AspectRatio parse_aspect_ratio(const QString& text);

// One sentence for tags 2..8 saying how the file stores the picture and what Upright does;
// empty for 1 and for values no camera writes.
QString orientation_description(int tag);

}  // namespace vexlora::crop_rotate
