#pragma once
// "Resize Image" and "Social Media Presets": reading a typed size, the preset table, and the
// resize itself.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "tools/tool_action.h"

namespace vexlora {

// Both compute resize_to.
inline constexpr ActionTexts RESIZE{"Apply Resize", "Resizing", "Resize failed"};
inline constexpr ActionTexts PRESET_RESIZE{"Apply Preset Size", "Resizing", "Preset resize failed"};

// A typed size. A side whose number is too large to hold (more than 63 bits) is empty, so that
// the resize, not the reading, refuses it with a message naming the limit.
struct Dimensions {
    std::optional<qint64> width = 0;
    std::optional<qint64> height = 0;
};

// Thrown by parse_dimensions; what() is the message the user sees.
struct DimensionsError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

extern const char* const INVALID_FORMAT_MESSAGE;
extern const char* const NOT_POSITIVE_MESSAGE;

// "W x H" with optional white space around each part, "x" or "X", ASCII digits.
Dimensions parse_dimensions(const QString& text);

// Exactly that size, stretched, Lanczos; throws std::length_error naming the allocation limit
// when the picture would be too large (or a number was too large to hold).
QImage resize_to(const QImage& image, const Dimensions& size);

extern const char* const SELECT_PRESET_ITEM;
// The combo box's items, the prompt item first.
QStringList preset_items();
// The preset's size, looked up by the item's full text; nothing for other texts.
std::optional<QSize> preset_size(const QString& item_text);

}  // namespace vexlora
