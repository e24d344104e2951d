/*
 * Declares the manual and preset resize tools, a table of social-media presets, and the resize
 * they share. Each tool's bound run calls resize_to, which first checks the size with
 * allocatable_size and only then resamples with Lanczos. A preset's list text serves as the combo
 * item, as the Choice value and as the lookup key. preset_size maps that text back to pixels, and
 * preset_items puts the prompt item in front of the list.
 */
#include "tools/resize.h"

#include "imaging/resample.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// One preset: its exact list text, which is also the Choice value, and its size in pixels.
struct Preset {
    const char* item;
    int width;
    int height;
};

constexpr Preset PRESETS[] = {
    {"Instagram Square (1080x1080)", 1080, 1080}, {"Instagram Story (1080x1920)", 1080, 1920},
    {"Facebook Post (1200x630)", 1200, 630},      {"YouTube Thumbnail (1280x720)", 1280, 720},
    {"LinkedIn Post (1200x627)", 1200, 627},
};

ToolRun resized(const ToolDeclaration&, const ParameterValues& values) {
    // The single Size parameter is already read as Dimensions. It is captured by value, so the run
    // keeps it after `values` is gone.
    const Dimensions size = std::get<Dimensions>(values.at(0));
    return [size](const Picture& picture, const ToolContext&) {
        return resize_to(picture.pixels(), size);
    };
}

ToolRun preset_resized(const ToolDeclaration&, const ParameterValues& values) {
    const QString item = std::get<QString>(values.at(0));
    // The lookup compares the whole text exactly. An unknown text throws here, before any run is
    // built.
    const std::optional<QSize> size = preset_size(item);
    if (!size) {
        throw std::invalid_argument(
            QStringLiteral("'%1' is not one of the presets.").arg(item).toStdString());
    }
    const Dimensions dimensions{size->width(), size->height()};
    return [dimensions](const Picture& picture, const ToolContext&) {
        return resize_to(picture.pixels(), dimensions);
    };
}

constexpr ParameterDeclaration SIZE[] = {{"size", "WxH", ParameterKind::Size}};

constexpr ParameterDeclaration preset_name() {
    ParameterDeclaration name{"preset", "NAME", ParameterKind::Choice};
    // Points at preset_names, so the Choice accepts exactly the table's texts and nothing else,
    // not even the prompt item.
    name.choices = preset_names;
    return name;
}
constexpr ParameterDeclaration PRESET_NAME[] = {preset_name()};

}  // namespace

constexpr ToolDeclaration RESIZE{
    "resize",
    "Apply Resize",
    "Resizing",
    "Resize failed",
    "icon_resize.png",
    SIZE,
    [](const ToolDeclaration&) {
        return QStringLiteral("stretch to exactly W x H pixels (Lanczos)");
    },
    resized,
};
constexpr ToolDeclaration PRESET_RESIZE{
    "preset",
    "Apply Preset Size",
    "Resizing",
    "Preset resize failed",
    "icon_social.png",
    PRESET_NAME,
    [](const ToolDeclaration&) {
        // PRESETS[2] gives the example "Facebook Post (1200x630)", so the help line shows a real
        // item text.
        return QStringLiteral("a social-media size by its list text, e.g. \"%1\"")
            .arg(QString::fromLatin1(PRESETS[2].item));
    },
    preset_resized,
};

// The prompt shown first in the combo box. It is not in PRESETS, so preset_size returns nothing
// for it.
const char* const SELECT_PRESET_ITEM = "Select Preset";

QImage resize_to(const QImage& image, const Dimensions& size) {
    const QSize checked = allocatable_size(size);
    return resize_lanczos(image, checked.width(), checked.height());
}

QSize allocatable_size(const Dimensions& size) {
    // An empty width or height stands for a number too large to hold. It gets the same message as
    // a size over the limit.
    if (!size.width || !size.height) {
        throw std::length_error(QStringLiteral("The size is too large to hold; the largest picture "
                                               "this editor can hold is %1 MB.")
                                    .arg(ALLOCATION_LIMIT_MB)
                                    .toStdString());
    }
    check_allocation_limit(*size.width, *size.height);  // also keeps both within int
    return QSize(int(*size.width), int(*size.height));
}

QStringList preset_items() {
    // The prompt comes first, so index 0 of the combo box is never a preset.
    return QStringList{QString::fromLatin1(SELECT_PRESET_ITEM)} + preset_names();
}

QStringList preset_names() {
    QStringList names;
    for (const Preset& preset : PRESETS) {
        names << QString::fromLatin1(preset.item);
    }
    return names;
}

std::optional<QSize> preset_size(const QString& item_text) {
    for (const Preset& preset : PRESETS) {
        // Matching is case-sensitive and covers the whole text. For example, "Facebook Post"
        // without "(1200x630)" finds nothing.
        if (item_text == QLatin1String(preset.item)) {
            return QSize(preset.width, preset.height);
        }
    }
    return std::nullopt;
}

}  // namespace vexlora
