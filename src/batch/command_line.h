#pragma once
// vexlora-batch's command line: the single-file form (INPUT OUTPUT [STEP...]) and the folder form
// (--out-dir DIR --step STEP... INPUT...), read into one request. Every refusal is a UsageError
// (exit 2), raised before any picture is read.

#include <QString>
#include <QStringList>
#include <vector>

#include "batch/registry.h"
#include "imaging/codecs/file_formats.h"

namespace vexlora::batch {

struct PlannedStep {
    QString text;  // as given, e.g. "resize=1080x1080"
    const StepDefinition* definition;
    StepAction action;
    // Its value is checked against the picture before it cuts out.
    bool checks_picture_first = false;
};

// Whether any of the steps needs the segmentation network.
bool any_step_cuts_out(const std::vector<PlannedStep>& steps);
// Whether the first step that cuts out checks the picture against its value first (a box within
// it): then the network is loaded by the first cut-out itself, once a picture has passed, so that
// refused pictures cost no load.
bool first_cut_out_checks_picture(const std::vector<PlannedStep>& steps);

// What is done to every picture: the steps in order, then the output format.
struct Pipeline {
    std::vector<PlannedStep> steps;
    QString format = file_format(DEFAULT_FORMAT).lower_name();
    OutputOptions options;
    bool strip_metadata = false;  // the output carries none of the input's metadata
    bool strip_location = false;  // its GPS fields are left out
};

// INPUT read from standard input, OUTPUT written to standard output (single-file form).
inline constexpr char STANDARD_STREAM[] = "-";

struct Request {
    enum class Form { Help, Version, SingleFile, Folder };
    Form form = Form::Help;
    Pipeline pipeline;
    bool time = false;
    bool format_given = false;  // without --format, the single-file form goes by OUTPUT's name
    // The single-file form.
    QString input;
    QString output;
    // The folder form.
    QString out_dir;
    QStringList inputs;
    bool overwrite = false;
};

// `arguments` as QCoreApplication::arguments() gives them (the program first).
Request parse_command_line(const QStringList& arguments);

QString usage_text();
QString help_text();
QString version_text();

}  // namespace vexlora::batch
