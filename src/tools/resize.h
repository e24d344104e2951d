#pragma once
// "Resize Image" and "Social Media Presets": the preset table and the resize itself (a typed
// size is read by tools/parameter_values.h).

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "tools/dimensions.h"
#include "tools/parameter_values.h"  // parse_dimensions, the typed size
#include "tools/tool_declaration.h"

namespace vexlora {

// Both compute resize_to: RESIZE of the size, PRESET_RESIZE of a preset's item text.
extern const ToolDeclaration RESIZE;
extern const ToolDeclaration PRESET_RESIZE;

// Exactly that size, stretched, Lanczos; throws std::length_error naming the allocation limit
// when the picture would be too large (or a number was too large to hold).
QImage resize_to(const QImage& image, const Dimensions& size);
// The typed size as a picture's size; throws std::length_error as resize_to does.
QSize allocatable_size(const Dimensions& size);

extern const char* const SELECT_PRESET_ITEM;
// The combo box's items, the prompt item first.
QStringList preset_items();
// The presets' item texts alone.
QStringList preset_names();
// The preset's size, looked up by the item's full text; nothing for other texts.
std::optional<QSize> preset_size(const QString& item_text);

}  // namespace vexlora
