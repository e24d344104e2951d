#pragma once
// Turning, mirroring, straightening and cropping: the batch steps, the editor's controls, and
// what the orientation tag says in plain words (a typed rectangle and ratio are read by
// tools/parameter_values.h).
// A control and its step compute through the same function, so they give the same bytes.

#include <QString>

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
// rectangle). UPRIGHT and auto-orient apply the picture's stored tag until a turn used it
// (Picture::orientation_to_apply). Each declares what it changes (imaging/picture.h): turns,
// mirrors and Upright TURNS_PICTURE, straightening and crops CHANGES_GEOMETRY.
extern const ToolDeclaration ROTATE_LEFT;
extern const ToolDeclaration ROTATE_RIGHT;
extern const ToolDeclaration FLIP_HORIZONTAL;
extern const ToolDeclaration FLIP_VERTICAL;
extern const ToolDeclaration UPRIGHT;
extern const ToolDeclaration STRAIGHTEN;
extern const ToolDeclaration APPLY_CROP;

// One sentence for tags 2..8 saying how the file stores the picture and what Upright does;
// empty for 1 and for values no camera writes.
QString orientation_description(int tag);

}  // namespace vexlora::crop_rotate
