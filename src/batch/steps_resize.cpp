// resize=WxH and preset=NAME: the editor's "Apply Resize" and "Apply Preset Size".
#include "batch/registry.h"
#include "tools/resize.h"

namespace vexlora::batch {
namespace {

// The value is trimmed before parsing; a DimensionsError becomes a UsageError starting "resize:".
StepAction resize_step(const QString& value) {
    Dimensions size;
    try {
        size = parse_dimensions(value.trimmed());
    } catch (const DimensionsError& error) {
        throw UsageError(QStringLiteral("resize: %1").arg(error.what()).toStdString());
    }
    return [size](const QImage& image) { return resize_to(image, size); };
}

StepAction preset_step(const QString& value) {
    // The name is matched as given, untrimmed, unlike resize's value.
    const std::optional<QSize> size = preset_size(value);
    if (!size) {
        QStringList names = preset_items();
        // The first entry of preset_items is left out of the names the message offers.
        names.removeFirst();
        throw UsageError(QStringLiteral("preset: '%1' is not one of: %2")
                             .arg(value, names.join(QStringLiteral(", ")))
                             .toStdString());
    }
    // Converted into Dimensions so the preset step runs the same resize_to as resize.
    const Dimensions dimensions{size->width(), size->height()};
    return [dimensions](const QImage& image) { return resize_to(image, dimensions); };
}

// Both steps take a value and keep the other StepDefinition defaults: no cut-out, no optional
// value and pixel-only changes.
const Registration resize_steps({
    StepDefinition{QStringLiteral("resize"), QStringLiteral("WxH"),
                   QStringLiteral("stretch to exactly W x H pixels (Lanczos)"), RESIZE.failure(),
                   resize_step},
    StepDefinition{
        QStringLiteral("preset"), QStringLiteral("NAME"),
        QStringLiteral("a social-media size by its list text, e.g. \"Facebook Post (1200x630)\""),
        PRESET_RESIZE.failure(), preset_step},
});

}  // namespace
}  // namespace vexlora::batch
