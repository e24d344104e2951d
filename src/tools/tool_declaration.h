#pragma once
// A tool's facts, declared once in its unit: the batch step's name, the texts the window shows,
// the icon, the parameters with their ranges, the help line and the computation. The tab, the
// batch registry, --help, the man page and the tests all read the declaration.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "imaging/crop.h"
#include "imaging/crop_geometry.h"
#include "imaging/picture.h"
#include "tools/dimensions.h"

namespace vexlora {

class Cancellation;
class ForegroundSegmenter;

enum class ParameterKind {
    Real,         // a number within minimum..maximum (finite when the range is open)
    Pixels,       // a whole number of pixels, at least minimum
    Colour,       // #RRGGBB
    PictureFile,  // the name of a picture file, read once when the tool first runs
    Size,         // W x H, as parse_dimensions reads it
    Choice,       // one of the choices' texts, exactly
    Rectangle,    // W x H + X + Y, as parse_crop_rectangle reads it
    Ratio,        // W : H, as parse_aspect_ratio reads it
    Canvas,       // W x H[,FILL[,COLOUR]]: FILL within minimum..maximum, COLOUR #RRGGBB or
                  // "transparent"; default_value is FILL's default, white COLOUR's
    Box,          // X,Y,W,H, as parse_box_rectangle reads it
};

// A slider's span in the parameter's own units, and how many positions make one unit.
struct SliderSpan {
    double minimum = 0;
    double maximum = 0;
    int positions_per_unit = 0;  // 0: the parameter has no slider
};

struct ParameterDeclaration {
    const char* name;    // how messages name the value: "radius"
    const char* syntax;  // its placeholder in --help: "F"
    ParameterKind kind;
    double minimum = -std::numeric_limits<double>::infinity();
    double maximum = std::numeric_limits<double>::infinity();
    double default_value = 0;
    SliderSpan slider = {};
    // For a choice: the texts offered, in order.
    QStringList (*choices)() = nullptr;
    // A value beyond the picture's longer side is brought down to it (a batch step says so).
    bool at_most_picture_side = false;
    // A tool's only parameter may be left out: the tool then runs without a value.
    bool optional = false;

    bool has_closed_range() const {
        return minimum > -std::numeric_limits<double>::infinity() &&
               maximum < std::numeric_limits<double>::infinity();
    }
};

// The declaration's parameters: a view of a constant array.
class Parameters {
  public:
    constexpr Parameters() = default;
    template <std::size_t N>
    constexpr Parameters(const ParameterDeclaration (&items)[N]) : items_(items), count_(N) {}

    const ParameterDeclaration* begin() const { return items_; }
    const ParameterDeclaration* end() const { return items_ + count_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const ParameterDeclaration& operator[](std::size_t i) const { return items_[i]; }

  private:
    const ParameterDeclaration* items_ = nullptr;
    std::size_t count_ = 0;
};

// A canvas to put a subject on: its size, the share of it the subject's box fills in its
// limiting direction, the background (nothing: transparent) and whether a soft shadow lies
// beneath the subject.
struct CanvasLayout {
    Dimensions size;
    double fill = 0.85;
    std::optional<QColor> background = QColor(255, 255, 255);
    bool shadow = false;
};

// One value per parameter, in the declaration's order, of the type its kind reads to:
// Real double, Pixels int, Colour QColor, PictureFile and Choice QString, Size Dimensions,
// Rectangle and Box PixelRectangle, Ratio AspectRatio, Canvas CanvasLayout. A left-out optional
// value: no values.
using ParameterValue = std::variant<double, int, QColor, QString, Dimensions, PixelRectangle,
                                    AspectRatio, CanvasLayout>;
using ParameterValues = std::vector<ParameterValue>;

// What a run is given besides the picture.
struct ToolContext {
    // The cut-out's component, asked for only by the tools that cut out; may give null.
    std::function<ForegroundSegmenter*()> segmenter;
    Cancellation* cancel = nullptr;  // may be null
    // The caller drops the picture it gives once the tool returns (the batch tool's steps), so
    // the tool may write its result over that picture's pixels where nothing else shares them.
    bool picture_dropped_after = false;

    // Throws std::runtime_error when no component is available.
    ForegroundSegmenter& segmentation() const;
};

// The computation bound to its values: the new pixels from a picture (its pixels and its file's
// facts, imaging/picture.h).
using ToolRun = std::function<QImage(const Picture& picture, const ToolContext& context)>;

struct ToolDeclaration {
    const char* id;               // the batch step's name, "brightness"; "" when it is none
    const char* label;            // the control's text; empty where the window has none
    const char* busy_text;        // the progress dialog's operation; empty where none runs
    const char* failure_heading;  // e.g. "Auto Enhance failed"
    const char* asset;            // the icon file the control shows; nullptr for none
    Parameters parameters;
    // The step's line in --help, built from the facts it states.
    QString (*help)(const ToolDeclaration& tool) = nullptr;
    // Binds the values (already read and checked); nullptr for a tool that writes a file
    // rather than a new picture.
    ToolRun (*compute)(const ToolDeclaration& tool, const ParameterValues& values) = nullptr;
    // The computation cuts out the subject, so it needs the segmentation network.
    bool cuts_out = false;
    // What its result changes beyond the pixels' colours; the document and the batch pipeline
    // record it in the picture's facts (Picture::replace_pixels).
    PictureChanges changes = PIXELS_ONLY;

    QString text() const { return QString::fromUtf8(label); }
    QString busy() const { return QString::fromUtf8(busy_text); }
    QString failure() const { return QString::fromUtf8(failure_heading); }
    bool is_step() const { return compute != nullptr && id[0] != '\0'; }
    // The step runs with its value or without it.
    bool value_optional() const { return parameters.size() == 1 && parameters[0].optional; }
    // "F", "B,C,S,SH,T"; empty without parameters.
    QString value_syntax() const;
};

// The help line of a one-click tool: the "{label}" button.
QString button_help(const ToolDeclaration& tool);

// A computation of the picture alone.
template <QImage (*Compute)(const QImage& image)>
ToolRun picture_only(const ToolDeclaration&, const ParameterValues&) {
    return [](const Picture& picture, const ToolContext&) { return Compute(picture.pixels()); };
}

}  // namespace vexlora
