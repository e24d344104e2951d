#pragma once
// The batch tool's steps and output formats. The steps are the tools' declarations
// (tools/tool_list.h), each read through one generic adapter; each output format's unit
// registers it with a static Registration. Adding either never touches the command line.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "imaging/picture.h"

namespace vexlora::batch {

// A step's value could not be read: a usage error (exit 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a step is told besides its picture.
struct StepContext {
    // Tells the user something about the picture (a value adjusted to fit it): one line, shown
    // by the run like its other messages; may be empty.
    std::function<void(const QString& text)> note;
    // The caller replaces its picture by the step's result, so the step may write over the
    // picture's pixels where nothing else shares them.
    bool picture_dropped_after = false;

    void tell(const QString& text) const {
        if (note) {
            note(text);
        }
    }
};

// The new pixels from a picture (its pixels and its file's facts).
using StepAction = std::function<QImage(const Picture& picture, const StepContext& context)>;

struct StepDefinition {
    QString name;             // "brightness"
    QString value_syntax;     // "F"; empty for a step without a value
    QString help;             // one line for --help
    QString failure_heading;  // the editor's failure text heading, e.g. "Auto Enhance failed"
    // Parses the value (throws UsageError) and returns the computation.
    std::function<StepAction(const QString& value)> make;
    bool cuts_out = false;        // needs the segmentation network
    bool value_optional = false;  // runs with its value or without it (then given a null text)
    // Given a value, the step refuses a picture the value does not fit (a box outside it) before
    // it cuts out.
    bool value_checked_against_picture = false;
    PictureChanges changes = PIXELS_ONLY;  // what its result changes beyond the pixels
};

struct OutputOptions {
    int icon_size = 0;  // 0: not given
    int quality = 0;    // 1..100; 0: not given, the format's own
};

struct OutputFormat {
    QString name;             // "png"; also the extension of the folder form's output files
    QStringList other_names;  // accepted for --format and as OUTPUT's extension, e.g. "jpg"
    std::function<QByteArray(const QImage& image, const OutputOptions& options)> encode;
    // Refuses options the format cannot use (throws UsageError); checked before any work.
    std::function<void(const OutputOptions& options)> check = [](const OutputOptions&) {};
};

// A step for every declared tool that computes a picture, by name.
const std::map<QString, StepDefinition>& steps();
std::map<QString, OutputFormat>& output_formats();

// The format called `name` (its own name or another, in any case), or nullptr.
const OutputFormat* find_output_format(const QString& name);
// "bmp, ico, jpeg (or jpg), png": what a refused format or extension is told.
QString output_format_list();

struct Registration {
    explicit Registration(OutputFormat format);
};

}  // namespace vexlora::batch
