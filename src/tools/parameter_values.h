#pragma once
// Reading a declared parameter's value from its text, by the parameter's kind and range: a
// batch step and a tab's typed field read values the same way.

#include <QColor>
#include <QSize>
#include <QString>
#include <stdexcept>

#include "tools/dimensions.h"
#include "tools/tool_declaration.h"

namespace vexlora {

// A value that could not be read; what() says what was wrong with it ("'abc' is not a number").
struct ParameterValueError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
// Nothing was given where a value is needed; what() says what is missing ("needs a file name").
struct MissingParameterValue : ParameterValueError {
    using ParameterValueError::ParameterValueError;
};
// Thrown by parse_dimensions; what() is the message the user sees.
struct DimensionsError : ParameterValueError {
    using ParameterValueError::ParameterValueError;
};

extern const char* const INVALID_FORMAT_MESSAGE;
extern const char* const NOT_POSITIVE_MESSAGE;

// "W x H" with optional white space around each part, "x" or "X", ASCII digits.
Dimensions parse_dimensions(const QString& text);

// "W x H + X + Y" (white space allowed around each part, "x" or "X", ASCII digits): W × H
// pixels whose top-left corner is X pixels from the left and Y from the top. A number too large
// to hold reads as the largest one, which the crop then refuses as outside the picture.
PixelRectangle parse_crop_rectangle(const QString& text);
// "X,Y,W,H" (white space allowed around each number, ASCII digits): W × H pixels whose top-left
// corner is X pixels from the left and Y from the top. A number too large to hold reads as the
// largest one, which the tool then refuses as outside the picture.
PixelRectangle parse_box_rectangle(const QString& text);
// "W:H" with positive numbers ("16:9", "1.91:1").
AspectRatio parse_aspect_ratio(const QString& text);

// A number within the parameter's closed range, or any finite number when it is open.
double read_real(const ParameterDeclaration& parameter, const QString& text);
// A whole number of pixels, at least the parameter's minimum.
int read_pixels(const ParameterDeclaration& parameter, const QString& text);
// #RRGGBB, white space around it allowed.
QColor read_colour(const ParameterDeclaration& parameter, const QString& text);
// Any name but an empty one.
QString read_file_name(const QString& text);
// W x H, by parse_dimensions.
Dimensions read_size(const QString& text);
// One of the parameter's choices, exactly.
QString read_choice(const ParameterDeclaration& parameter, const QString& text);

// "W x H[,FILL[,COLOUR]]": the size by parse_dimensions, FILL a number within the parameter's
// range (its default_value when left out), COLOUR #RRGGBB or "transparent" (white when left out);
// a size beyond canvas_size_within_limit is refused.
CanvasLayout read_canvas_layout(const ParameterDeclaration& parameter, const QString& text);

// The canvas's size as a picture's size, before any picture is read or cut out. Throws
// DimensionsError naming the size and the limit when the canvas would be larger than the largest
// picture the editor holds (or a number was too large to hold).
QSize canvas_size_within_limit(const Dimensions& size);

// The value of the parameter's kind (tools/tool_declaration.h), by the readers above.
ParameterValue read_parameter_value(const ParameterDeclaration& parameter, const QString& text);

}  // namespace vexlora
