#include "tools/resize.h"

#include <QRegularExpression>
#include <limits>

#include "imaging/resample.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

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

// The digits as a number; nothing when it does not fit in 63 bits.
std::optional<qint64> read_number(QStringView digits) {
    qint64 value = 0;
    for (const QChar c : digits) {
        const int digit = c.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

const char* const INVALID_FORMAT_MESSAGE = "Invalid format. Use WidthxHeight, e.g., 1920x1080.";
const char* const NOT_POSITIVE_MESSAGE = "Width and height must be positive.";
const char* const SELECT_PRESET_ITEM = "Select Preset";

Dimensions parse_dimensions(const QString& text) {
    // \s without Unicode properties: ASCII white space; [0-9]: ASCII digits.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\s*([0-9]+)\\s*[xX]\\s*([0-9]+)\\s*")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        throw DimensionsError(INVALID_FORMAT_MESSAGE);
    }
    const Dimensions size{read_number(match.capturedView(1)), read_number(match.capturedView(2))};
    if (size.width == 0 || size.height == 0) {
        throw DimensionsError(NOT_POSITIVE_MESSAGE);
    }
    return size;
}

QImage resize_to(const QImage& image, const Dimensions& size) {
    if (!size.width || !size.height) {
        throw std::length_error(QStringLiteral("The size is too large to hold; the largest picture "
                                               "this editor can hold is %1 MB.")
                                    .arg(ALLOCATION_LIMIT_MB)
                                    .toStdString());
    }
    check_allocation_limit(*size.width, *size.height);  // also keeps both within int
    return resize_lanczos(image, int(*size.width), int(*size.height));
}

QStringList preset_items() {
    QStringList items{QString::fromLatin1(SELECT_PRESET_ITEM)};
    for (const Preset& preset : PRESETS) {
        items << QString::fromLatin1(preset.item);
    }
    return items;
}

std::optional<QSize> preset_size(const QString& item_text) {
    for (const Preset& preset : PRESETS) {
        if (item_text == QLatin1String(preset.item)) {
            return QSize(preset.width, preset.height);
        }
    }
    return std::nullopt;
}

}  // namespace vexlora
