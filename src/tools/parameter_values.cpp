/*
 * Turns typed text into checked parameter values, throwing a described error for any text it
 * refuses. read_parameter_value dispatches on the parameter's kind to one reader per kind; the two
 * rectangle forms share read_rectangle, which takes its field order from a RectangleSyntax, and
 * sizes go through parse_dimensions. Numbers are read digit by digit with an overflow test: a size
 * keeps an empty field when a number is too large, while rectangle fields saturate to the largest
 * qint64. canvas_size_within_limit turns an empty or oversized canvas size into an error naming
 * the allocation limit.
 */
#include "tools/parameter_values.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>
#include <optional>

#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Wraps a message as a ParameterValueError for the caller to throw.
ParameterValueError refused(const QString& message) {
    return ParameterValueError(message.toStdString());
}

// The digits as a number; nothing when it does not fit in 63 bits.
std::optional<qint64> read_number(QStringView digits) {
    qint64 value = 0;
    for (const QChar c : digits) {
        // Only ever given text matched by [0-9]+, so each digit is 0..9 and the text is not empty.
        const int digit = c.unicode() - u'0';
        // Tested before the multiply: value·10 + digit stays within the maximum exactly when value
        // ≤ (max − digit) / 10 in integer division, so the sum never overflows.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// A typed rectangle's number: one too large to hold reads as the largest, which the crop then
// refuses as outside the picture.
qint64 saturated(QStringView digits) {
    return read_number(digits).value_or(std::numeric_limits<qint64>::max());
}

// A way of writing a rectangle: a pattern of four numbers, which field each one is, and the
// refusal of a text that does not match.
struct RectangleSyntax {
    QRegularExpression pattern;
    // fields[i] receives capture group i + 1, so this array lists the fields in the order their
    // numbers appear in the text.
    qint64 PixelRectangle::*fields[4];
    const char* invalid_message;
};

// Defined below, after NOT_POSITIVE_MESSAGE, which it uses.
PixelRectangle read_rectangle(const RectangleSyntax& syntax, const QString& text);

}  // namespace

const char* const INVALID_FORMAT_MESSAGE = "Invalid format. Use WidthxHeight, e.g., 1920x1080.";
const char* const NOT_POSITIVE_MESSAGE = "Width and height must be positive.";

namespace {

PixelRectangle read_rectangle(const RectangleSyntax& syntax, const QString& text) {
    const QRegularExpressionMatch match = syntax.pattern.match(text);
    if (!match.hasMatch()) {
        throw ParameterValueError(syntax.invalid_message);
    }
    PixelRectangle r;
    for (int i = 0; i < 4; ++i) {
        r.*syntax.fields[i] = saturated(match.capturedView(i + 1));
    }
    // Only a zero width or height is refused; a zero left or top is accepted, and saturated values
    // pass here for the crop to judge.
    if (r.width == 0 || r.height == 0) {
        throw ParameterValueError(NOT_POSITIVE_MESSAGE);
    }
    return r;
}

}  // namespace

// " 1920 x 1080 " gives 1920 and 1080; "1920x" and "-5x5" fail the pattern. A number too long for
// 63 bits leaves its field empty rather than throwing.
Dimensions parse_dimensions(const QString& text) {
    // \s without Unicode properties: ASCII white space; [0-9]: ASCII digits.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\s*([0-9]+)\\s*[xX]\\s*([0-9]+)\\s*")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        throw DimensionsError(INVALID_FORMAT_MESSAGE);
    }
    const Dimensions size{read_number(match.capturedView(1)), read_number(match.capturedView(2))};
    // An optional equals 0 only when it holds 0, so an empty field passes this test and is left to
    // canvas_size_within_limit.
    if (size.width == 0 || size.height == 0) {
        throw DimensionsError(NOT_POSITIVE_MESSAGE);
    }
    return size;
}

double read_real(const ParameterDeclaration& parameter, const QString& text) {
    bool ok = false;
    // Surrounding white space is trimmed, so "  2.5 " reads as 2.5.
    const double number = text.trimmed().toDouble(&ok);
    if (!ok) {
        throw refused(QStringLiteral("'%1' is not a number").arg(text));
    }
    // With a closed range the negated test also refuses NaN; without one, only non-finite values
    // are refused.
    if (parameter.has_closed_range()) {
        if (!(number >= parameter.minimum && number <= parameter.maximum)) {
            throw refused(QStringLiteral("'%1' is not from %2 to %3")
                              .arg(text, QString::number(parameter.minimum),
                                   QString::number(parameter.maximum)));
        }
    } else if (!std::isfinite(number)) {
        throw refused(QStringLiteral("'%1' is not a finite number").arg(text));
    }
    return number;
}

int read_pixels(const ParameterDeclaration& parameter, const QString& text) {
    bool ok = false;
    // toInt fails on text such as "2.5" and on values too large for an int; only a lower bound
    // applies, with no upper bound.
    const int pixels = text.trimmed().toInt(&ok);
    if (!ok || pixels < parameter.minimum) {
        throw refused(QStringLiteral("'%1' is not a whole number of pixels (%2 or more)")
                          .arg(text, QString::number(parameter.minimum)));
    }
    return pixels;
}

QColor read_colour(const ParameterDeclaration& parameter, const QString& text) {
    // Exactly '#' and six hex digits; "#fff" and colour names such as "red" are refused here.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text.trimmed()).hasMatch()) {
        throw refused(QStringLiteral("'%1' is not a colour %2")
                          .arg(text, QString::fromLatin1(parameter.syntax)));
    }
    // The trimmed text, not the text as typed, is what QColor reads.
    return QColor(text.trimmed());
}

QString read_file_name(const QString& text) {
    // Only the empty text is refused; white space alone passes and nothing is trimmed.
    if (text.isEmpty()) {
        throw MissingParameterValue("needs a file name");
    }
    return text;
}

Dimensions read_size(const QString& text) {
    return parse_dimensions(text.trimmed());
}

QString read_choice(const ParameterDeclaration& parameter, const QString& text) {
    const QStringList choices = parameter.choices();
    // An exact, case-sensitive match: for the icon size "32" passes but "32x32" and " 32" do not.
    if (!choices.contains(text)) {
        throw refused(
            QStringLiteral("'%1' is not one of: %2").arg(text, choices.join(QStringLiteral(", "))));
    }
    return text;
}

PixelRectangle parse_crop_rectangle(const QString& text) {
    // \s without Unicode properties: ASCII white space; [0-9]: ASCII digits.
    static const RectangleSyntax syntax{
        QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("\\s*([0-9]+)\\s*[xX]\\s*([0-9]+)\\s*\\+\\s*([0-9]+)\\s*\\+\\s*([0-9]+)"
                           "\\s*"))),
        {&PixelRectangle::width, &PixelRectangle::height, &PixelRectangle::left,
         &PixelRectangle::top},
        "Invalid format. Use WidthxHeight+X+Y, e.g., 800x600+100+50."};
    // "800x600+100+50" gives width 800, height 600, left 100, top 50.
    return read_rectangle(syntax, text);
}

PixelRectangle parse_box_rectangle(const QString& text) {
    // The numbers come in another order here: "100,50,800,600" gives left 100, top 50, width 800,
    // height 600.
    static const RectangleSyntax syntax{
        QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("\\s*([0-9]+)\\s*,\\s*([0-9]+)\\s*,\\s*([0-9]+)\\s*,\\s*([0-9]+)\\s*"))),
        {&PixelRectangle::left, &PixelRectangle::top, &PixelRectangle::width,
         &PixelRectangle::height},
        "Invalid format. Use X,Y,Width,Height, e.g., 100,50,800,600."};
    return read_rectangle(syntax, text);
}

AspectRatio parse_aspect_ratio(const QString& text) {
    const QStringList parts = text.split(u':');
    bool width_ok = false;
    bool height_ok = false;
    AspectRatio ratio;
    // Any count of parts other than two leaves both flags false, so "4:5:6" and "45" get the
    // format error.
    if (parts.size() == 2) {
        ratio.width = parts[0].trimmed().toDouble(&width_ok);
        ratio.height = parts[1].trimmed().toDouble(&height_ok);
    }
    if (!width_ok || !height_ok) {
        throw ParameterValueError("Invalid format. Use Width:Height, e.g., 4:5.");
    }
    // The positive test is written so that NaN fails it; infinity passes it and is caught by
    // isfinite.
    if (!(ratio.width > 0 && ratio.height > 0) || !std::isfinite(ratio.width) ||
        !std::isfinite(ratio.height)) {
        throw ParameterValueError(NOT_POSITIVE_MESSAGE);
    }
    return ratio;
}

QSize canvas_size_within_limit(const Dimensions& size) {
    // An empty field means a number too long to read, reported as too large; otherwise
    // fits_allocation_limit decides.
    if (!size.width || !size.height) {
        throw DimensionsError(QStringLiteral("The canvas size is too large to hold; the largest "
                                             "picture this editor can hold is %1 MB.")
                                  .arg(ALLOCATION_LIMIT_MB)
                                  .toStdString());
    }
    if (!fits_allocation_limit(*size.width, *size.height)) {
        throw DimensionsError(QStringLiteral("A canvas of %1 × %2 pixels is larger than the %3 MB "
                                             "this editor can hold.")
                                  .arg(*size.width)
                                  .arg(*size.height)
                                  .arg(ALLOCATION_LIMIT_MB)
                                  .toStdString());
    }
    return QSize(int(*size.width), int(*size.height));
}

CanvasLayout read_canvas_layout(const ParameterDeclaration& parameter, const QString& text) {
    // "800x600,0.5,transparent" gives the size, a fill of 0.5 and no background; "800x600" alone
    // keeps the default fill and the layout's own background.
    const QStringList parts = text.split(u',');
    if (parts.size() > 3) {
        throw refused(QStringLiteral("'%1' has more than three parts: %2")
                          .arg(text, QString::fromLatin1(parameter.syntax)));
    }
    CanvasLayout layout;
    layout.size = read_size(parts[0]);
    // Called only for its throw; the QSize it returns is not kept.
    canvas_size_within_limit(layout.size);
    layout.fill = parameter.default_value;
    if (parts.size() > 1) {
        // The fill is read through a Real copy of the canvas parameter, so the canvas parameter's
        // minimum and maximum bound the fill when its range is closed.
        ParameterDeclaration share = parameter;
        share.kind = ParameterKind::Real;
        layout.fill = read_real(share, parts[1]);
    }
    if (parts.size() > 2) {
        // Only the exact word "transparent", after trimming, clears the background; any other
        // third part must be a #RRGGBB colour.
        if (parts[2].trimmed() == QLatin1String("transparent")) {
            layout.background.reset();
        } else {
            const ParameterDeclaration colour{"colour", "#RRGGBB or transparent",
                                              ParameterKind::Colour};
            layout.background = read_colour(colour, parts[2]);
        }
    }
    return layout;
}

ParameterValue read_parameter_value(const ParameterDeclaration& parameter, const QString& text) {
    switch (parameter.kind) {
        case ParameterKind::Real:
            return read_real(parameter, text);
        case ParameterKind::Pixels:
            return read_pixels(parameter, text);
        case ParameterKind::Colour:
            return read_colour(parameter, text);
        case ParameterKind::PictureFile:
            return read_file_name(text);
        case ParameterKind::Size:
            return read_size(text);
        case ParameterKind::Rectangle:
            // Rectangle and Ratio text is trimmed here, while Box text is passed as typed, its
            // pattern allowing the spaces.
            return parse_crop_rectangle(text.trimmed());
        case ParameterKind::Ratio:
            return parse_aspect_ratio(text.trimmed());
        case ParameterKind::Canvas:
            return read_canvas_layout(parameter, text);
        case ParameterKind::Box:
            return parse_box_rectangle(text);
        case ParameterKind::Choice:
            // Choice leaves the switch and is read after it by read_choice, as is any kind not
            // named in a case.
            break;
    }
    return read_choice(parameter, text);
}

}  // namespace vexlora
