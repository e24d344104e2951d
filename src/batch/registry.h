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

namespace vexlora::batch {

// A step's value could not be read: a usage error (exit 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using StepAction = std::function<QImage(const QImage& image)>;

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

// Tells the user something about the picture in progress (a value adjusted to fit it): one line,
// shown by the run like its other messages.
void step_note(const QString& text);

// The orientation tag the file of the picture in progress records (1 for none), for the steps
// that make a picture upright.
int current_stored_orientation();

// True while a step runs within apply_steps, which replaces the step's picture by its result.
bool picture_dropped_after_step();

}  // namespace vexlora::batch
