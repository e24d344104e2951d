/*
 * Builds, on first call, the ordered list of every tool's declaration, gathered from the filter,
 * enhancement, background, subject, resize, crop-and-rotate and export headers. All callers share
 * this one list, so its order is the order each of them sees.
 */
#include "tools/tool_list.h"

#include "tools/background.h"
#include "tools/crop_rotate.h"
#include "tools/enhancement.h"
#include "tools/export.h"
#include "tools/filters.h"
#include "tools/resize.h"
#include "tools/subject_canvas.h"

namespace vexlora {

const std::vector<const ToolDeclaration*>& tool_declarations() {
    // A function-local static is built once, on first use, and lives until exit. The vector holds
    // addresses only and owns none of the declarations.
    static const std::vector<const ToolDeclaration*> tools = {
        &filters::BRIGHTNESS,
        &filters::CONTRAST,
        &filters::SATURATION,
        &filters::SHARPNESS,
        &filters::TEMPERATURE,
        &filters::TONE,
        &enhancement::AUTO_ENHANCE,
        &enhancement::DENOISE,
        &enhancement::AUTO_WHITE_BALANCE,
        &enhancement::SMART_SHARPEN,
        &REMOVE_BACKGROUND,
        &REPLACE_BACKGROUND,
        &COLOR_BACKGROUND,
        &BLUR_BACKGROUND,
        &SELECT_SUBJECT,
        &SUBJECT_CANVAS,
        &SUBJECT_MASK,
        &RESIZE,
        &PRESET_RESIZE,
        &crop_rotate::ROTATE_STEP,
        &crop_rotate::FLIP_STEP,
        &crop_rotate::CROP_STEP,
        &crop_rotate::CROP_RATIO_STEP,
        &crop_rotate::STRAIGHTEN_STEP,
        &crop_rotate::AUTO_ORIENT_STEP,
        &crop_rotate::ROTATE_LEFT,
        &crop_rotate::ROTATE_RIGHT,
        &crop_rotate::FLIP_HORIZONTAL,
        &crop_rotate::FLIP_VERTICAL,
        &crop_rotate::UPRIGHT,
        &crop_rotate::STRAIGHTEN,
        &crop_rotate::APPLY_CROP,
        &EXPORT_IMAGE,
        &ICONIFY,
    };
    // Each call returns a reference to the same vector, with no copy made. A pointer listed twice
    // here would reach every consumer twice.
    return tools;
}

}  // namespace vexlora
