/*
 * Builds the turn, mirror, crop, straighten and auto-orient batch steps and the editor's matching
 * controls as ToolDeclarations, plus the plain-words sentence for an orientation tag. Each exact
 * change of place is a QImage-to-QImage function that run_of wraps into a ToolRun. When the
 * ToolRun runs, moved converts the picture to the working image, applies the change, and hands the
 * same change to a KeptMaskSegmenter, if the context has one, so its stored cut-out follows the
 * picture. Straightening skips moved and works on the pixels directly. Parameter declarations give
 * each step's syntax and choices, and the help lambdas build their text from them.
 */
#include "tools/crop_rotate.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <limits>

#include "imaging/flip.h"
#include "imaging/orientation.h"
#include "imaging/quarter_turn.h"
#include "imaging/straighten.h"
#include "imaging/working_image.h"
#include "segmentation/kept_mask.h"

namespace vexlora::crop_rotate {
namespace {

using Change = std::function<QImage(const QImage&)>;

// An exact change of place (turn, mirror, crop): a kept cut-out of the picture is changed the
// same way, so a background change afterwards needs no second pass of the network.
QImage moved(const QImage& image, const ToolContext& context, const Change& change) {
    // The converted source is the image handed to both the change and carry_over, so the kept
    // cut-out is matched against exactly the pixels that were changed.
    const QImage source = to_working_image(image);
    QImage result = change(source);
    // context.segmenter is a callable that may be empty; when it is, no segmenter is looked up and
    // the cast below yields null.
    ForegroundSegmenter* segmenter = context.segmenter ? context.segmenter() : nullptr;
    // Only a KeptMaskSegmenter holds a cut-out to carry over; with any other segmenter, or none,
    // the change applies to the picture alone.
    if (auto* kept = dynamic_cast<KeptMaskSegmenter*>(segmenter)) {
        kept->carry_over(source, result, change);
    }
    return result;
}

// Only the picture's pixels reach the change; the change is moved into the lambda, so each ToolRun
// owns its own copy.
ToolRun run_of(Change change) {
    return [change = std::move(change)](const Picture& picture, const ToolContext& context) {
        return moved(picture.pixels(), context, change);
    };
}

// Only "180" and "270" are matched; every other string, "90" included, gives a quarter turn
// clockwise.
QuarterTurn turn_of(const QString& degrees) {
    if (degrees == QLatin1String("180")) {
        return QuarterTurn::Clockwise180;
    }
    return degrees == QLatin1String("270") ? QuarterTurn::Clockwise270 : QuarterTurn::Clockwise90;
}

// The same list feeds the parameter's choices and ROTATE_STEP's help text, so the accepted values
// and the help cannot disagree.
QStringList turn_choices() {
    return {QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")};
}

QStringList flip_choices() {
    return {QStringLiteral("horizontal"), QStringLiteral("vertical")};
}

ToolRun turned_by(QuarterTurn turn) {
    return run_of([turn](const QImage& image) { return turn_clockwise(image, turn); });
}

ToolRun flipped_along(FlipAxis axis) {
    return run_of([axis](const QImage& image) { return flip(image, axis); });
}

// values.at(0) throws std::out_of_range when no value was given, and std::get throws
// std::bad_variant_access when that value is not a string.
ToolRun turned(const ToolDeclaration&, const ParameterValues& values) {
    return turned_by(turn_of(std::get<QString>(values.at(0))));
}

ToolRun flipped(const ToolDeclaration&, const ParameterValues& values) {
    // Any value other than exactly "horizontal" mirrors top to bottom.
    const bool horizontal = std::get<QString>(values.at(0)) == QLatin1String("horizontal");
    return flipped_along(horizontal ? FlipAxis::Horizontal : FlipAxis::Vertical);
}

ToolRun cropped(const ToolDeclaration&, const ParameterValues& values) {
    const PixelRectangle rectangle = std::get<PixelRectangle>(values.at(0));
    return run_of([rectangle](const QImage& image) { return crop_pixels(image, rectangle); });
}

// The rectangle is worked out from each image's own size when the run happens, so pictures of
// different sizes in one batch each get their own centred crop.
ToolRun cropped_to_ratio(const ToolDeclaration&, const ParameterValues& values) {
    const AspectRatio ratio = std::get<AspectRatio>(values.at(0));
    return run_of([ratio](const QImage& image) {
        return crop_pixels(image, largest_centred_rectangle(image.size(), ratio));
    });
}

// Not handed on to a kept cut-out: resampling its edge is not the cut-out of the resampled
// picture.
ToolRun straightened(const ToolDeclaration&, const ParameterValues& values) {
    // The pixels go to straighten without the working-image conversion that moved applies.
    const double degrees = std::get<double>(values.at(0));
    return [degrees](const Picture& picture, const ToolContext&) {
        return straighten(picture.pixels(), degrees);
    };
}

// The tag is read from the picture each time the run happens, so one run serves both UPRIGHT and
// auto-orient and follows the picture's current tag.
ToolRun made_upright(const ToolDeclaration&, const ParameterValues&) {
    return [](const Picture& picture, const ToolContext& context) {
        const int tag = picture.orientation_to_apply();
        return moved(picture.pixels(), context,
                     [tag](const QImage& image) { return apply_orientation(image, tag); });
    };
}

// The turn or axis is fixed at compile time, so a parameterless control can use a plain function
// that ignores its values.
template <QuarterTurn Turn>
ToolRun turned_fixed(const ToolDeclaration&, const ParameterValues&) {
    return turned_by(Turn);
}

template <FlipAxis Axis>
ToolRun flipped_fixed(const ToolDeclaration&, const ParameterValues&) {
    return flipped_along(Axis);
}

constexpr ParameterDeclaration turn_parameter() {
    ParameterDeclaration p{"degrees", "90|180|270", ParameterKind::Choice};
    p.choices = turn_choices;
    return p;
}
constexpr ParameterDeclaration flip_parameter() {
    ParameterDeclaration p{"direction", "horizontal|vertical", ParameterKind::Choice};
    p.choices = flip_choices;
    return p;
}
constexpr ParameterDeclaration straighten_parameter() {
    // straighten_help reads this declaration's minimum and maximum back, so the help text always
    // shows the range declared here.
    ParameterDeclaration p{"angle", "DEGREES", ParameterKind::Real, -45, 45, 0};
    p.slider = SliderSpan{-45, 45, 10};  // steps of 0.1°
    return p;
}
constexpr ParameterDeclaration TURN[] = {turn_parameter()};
constexpr ParameterDeclaration FLIP_DIRECTION[] = {flip_parameter()};
constexpr ParameterDeclaration RECTANGLE[] = {{"rectangle", "WxH+X+Y", ParameterKind::Rectangle}};
constexpr ParameterDeclaration RATIO[] = {{"ratio", "W:H", ParameterKind::Ratio}};
constexpr ParameterDeclaration ANGLE[] = {straighten_parameter()};

// Rotating and auto-orient share one status text and one failure text, and so do crop and
// crop-ratio.
constexpr const char* ROTATING = "Rotating";
constexpr const char* ROTATE_FAILED = "Rotate failed";
constexpr const char* FLIPPING = "Flipping";
constexpr const char* FLIP_FAILED = "Flip failed";
constexpr const char* CROPPING = "Cropping";
constexpr const char* CROP_FAILED = "Crop failed";
constexpr const char* STRAIGHTENING = "Straightening";
constexpr const char* STRAIGHTEN_FAILED = "Straighten failed";

// The help assumes the tool's first parameter is the angle; both STRAIGHTEN_STEP and STRAIGHTEN
// declare ANGLE. The syntax and range come from that declaration, so changing the bounds updates
// the text.
QString straighten_help(const ToolDeclaration& tool) {
    const ParameterDeclaration& angle = tool.parameters[0];
    return QStringLiteral(
               "turn by %1 from %2 to %3 (positive: clockwise) about the centre, "
               "then cut to the largest rectangle of the picture's shape with no "
               "empty corner")
        .arg(QString::fromLatin1(angle.syntax), QString::number(angle.minimum),
             QString::number(angle.maximum));
}

}  // namespace

// Batch steps fill the first field with their step name and leave the second empty; the editor's
// controls do the reverse. TURNS_PICTURE marks exact turns and mirrors, and CHANGES_GEOMETRY marks
// crops and straightening.
constexpr ToolDeclaration ROTATE_STEP{
    "rotate",
    "",
    ROTATING,
    ROTATE_FAILED,
    nullptr,
    TURN,
    [](const ToolDeclaration& tool) {
        // With the choices "90", "180" and "270", takeLast removes "270", and the text reads "turn
        // clockwise by 90, 180 or 270 degrees (exact)".
        QStringList degrees = tool.parameters[0].choices();
        const QString last = degrees.takeLast();
        return QStringLiteral("turn clockwise by %1 or %2 degrees (exact)")
            .arg(degrees.join(QStringLiteral(", ")), last);
    },
    turned,
    false,
    TURNS_PICTURE,
};
constexpr ToolDeclaration FLIP_STEP{
    "flip",
    "",
    FLIPPING,
    FLIP_FAILED,
    nullptr,
    FLIP_DIRECTION,
    [](const ToolDeclaration&) {
        return QStringLiteral("mirror left to right (horizontal) or top to bottom (vertical)");
    },
    flipped,
    false,
    TURNS_PICTURE,
};
constexpr ToolDeclaration CROP_STEP{
    "crop",
    "",
    CROPPING,
    CROP_FAILED,
    nullptr,
    RECTANGLE,
    [](const ToolDeclaration&) {
        return QStringLiteral("keep W x H pixels from X pixels from the left and Y from the top");
    },
    cropped,
    false,
    CHANGES_GEOMETRY,
};
constexpr ToolDeclaration CROP_RATIO_STEP{
    "crop-ratio",
    "",
    CROPPING,
    CROP_FAILED,
    nullptr,
    RATIO,
    [](const ToolDeclaration&) {
        return QStringLiteral("keep the largest centred rectangle of that shape, e.g. 4:5");
    },
    cropped_to_ratio,
    false,
    CHANGES_GEOMETRY,
};
constexpr ToolDeclaration STRAIGHTEN_STEP{
    "straighten",    "",           STRAIGHTENING, STRAIGHTEN_FAILED, nullptr, ANGLE,
    straighten_help, straightened, false,         CHANGES_GEOMETRY,
};
// This step takes no parameters and shares made_upright with UPRIGHT, so the batch step and the
// button give the same result.
constexpr ToolDeclaration AUTO_ORIENT_STEP{
    "auto-orient",
    "",
    ROTATING,
    ROTATE_FAILED,
    nullptr,
    {},
    [](const ToolDeclaration&) {
        return QStringLiteral(
            "turn and mirror as the file's orientation tag says; a picture "
            "without one passes unchanged");
    },
    made_upright,
    false,
    TURNS_PICTURE,
};

// A left turn is the clockwise 270 turn, which is a quarter turn counter-clockwise.
constexpr ToolDeclaration ROTATE_LEFT{
    "",          "Rotate Left",
    ROTATING,    ROTATE_FAILED,
    nullptr,     {},
    button_help, turned_fixed<QuarterTurn::Clockwise270>,
    false,       TURNS_PICTURE,
};
constexpr ToolDeclaration ROTATE_RIGHT{
    "",          "Rotate Right",
    ROTATING,    ROTATE_FAILED,
    nullptr,     {},
    button_help, turned_fixed<QuarterTurn::Clockwise90>,
    false,       TURNS_PICTURE,
};
constexpr ToolDeclaration FLIP_HORIZONTAL{
    "",          "Flip Horizontal",
    FLIPPING,    FLIP_FAILED,
    nullptr,     {},
    button_help, flipped_fixed<FlipAxis::Horizontal>,
    false,       TURNS_PICTURE,
};
constexpr ToolDeclaration FLIP_VERTICAL{
    "",          "Flip Vertical",
    FLIPPING,    FLIP_FAILED,
    nullptr,     {},
    button_help, flipped_fixed<FlipAxis::Vertical>,
    false,       TURNS_PICTURE,
};
constexpr ToolDeclaration UPRIGHT{
    "", "Upright",   ROTATING,     ROTATE_FAILED, nullptr,
    {}, button_help, made_upright, false,         TURNS_PICTURE,
};
// This control shares ANGLE, its help and its run with STRAIGHTEN_STEP, so a slider value and the
// same value in a batch give the same pixels.
constexpr ToolDeclaration STRAIGHTEN{
    "",
    "Straighten",
    STRAIGHTENING,
    STRAIGHTEN_FAILED,
    nullptr,
    ANGLE,
    straighten_help,
    straightened,
    false,
    CHANGES_GEOMETRY,
};
// This control uses the same cropped run as CROP_STEP, with the rectangle supplied by the editor.
constexpr ToolDeclaration APPLY_CROP{
    "",        "Apply Crop", CROPPING, CROP_FAILED, nullptr,
    RECTANGLE, button_help,  cropped,  false,       CHANGES_GEOMETRY,
};

// Index i holds the sentence for tag i, so tags 2 to 8 map onto entries 2 to 8; entries 0 and 1
// stay empty.
QString orientation_description(int tag) {
    static const char* const SENTENCES[] = {
        "",
        "",
        "The camera recorded this photo mirrored left to right; Upright mirrors it back.",
        "The camera recorded this photo upside down; Upright turns it 180°.",
        "The camera recorded this photo mirrored top to bottom; Upright mirrors it back.",
        "The camera recorded this photo turned 90° to the left and mirrored; Upright turns it "
        "90° to the right and mirrors it back.",
        "The camera recorded this photo turned 90° to the left; Upright turns it 90° to the "
        "right.",
        "The camera recorded this photo turned 90° to the right and mirrored; Upright turns it "
        "90° to the left and mirrors it back.",
        "The camera recorded this photo turned 90° to the right; Upright turns it 90° to the "
        "left.",
    };
    // SENTENCES is indexed only when needs_orientation_change accepts the tag, so any tag it
    // accepts must be between 0 and 8 to stay within the nine entries.
    return needs_orientation_change(tag) ? QString::fromUtf8(SENTENCES[tag]) : QString();
}

}  // namespace vexlora::crop_rotate
