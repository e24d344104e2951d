/*
 * Turns vexlora-batch's arguments into a Request and builds its help, usage and version texts.
 * parse_command_line first scans for help or version, then takes the folder form when a
 * folder-only option appears before "--", and otherwise the single-file form. Both forms pass
 * recognised options to apply_option, which fills the request's pipeline, and both end by letting
 * the chosen output format check the options. plan_step checks each step's NAME or NAME=VALUE
 * against the step table, and the help text is assembled from documentation tables and
 * word-wrapped by wrapped.
 */
#include "batch/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

#include "batch/documentation.h"
#include "batch/options.h"

namespace vexlora::batch {

// A step with no definition never counts; an empty list gives false.
bool any_step_cuts_out(const std::vector<PlannedStep>& steps) {
    return std::any_of(steps.begin(), steps.end(), [](const PlannedStep& step) {
        return step.definition && step.definition->cuts_out;
    });
}

// Only the first cut-out step is consulted: a later one with checks_picture_first does not count,
// and with no cut-out step the result is false.
bool first_cut_out_checks_picture(const std::vector<PlannedStep>& steps) {
    const auto first = std::find_if(steps.begin(), steps.end(), [](const PlannedStep& step) {
        return step.definition && step.definition->cuts_out;
    });
    return first != steps.end() && first->checks_picture_first;
}

namespace {

// Options that only the folder form has; any of them selects it.
bool is_folder_option(const QString& argument) {
    const OptionDeclaration* option = find_option(argument);
    return option != nullptr && option->folder_only;
}

bool is_option(const QString& argument, OptionId id) {
    const OptionDeclaration* option = find_option(argument);
    return option != nullptr && option->id == id;
}

PlannedStep plan_step(const QString& text) {
    // The name ends at the first '=', so "NAME=a=b" has name "NAME" and value "a=b".
    const int equals = text.indexOf('=');
    const QString name = equals < 0 ? text : text.left(equals);
    const auto found = steps().find(name);
    if (found == steps().end()) {
        throw UsageError(QStringLiteral("unknown step '%1'").arg(text).toStdString());
    }
    const StepDefinition& definition = found->second;
    const bool takes_value = !definition.value_syntax.isEmpty();
    // An optional-value step written as "NAME=" with nothing after the '=' is refused, not read as
    // having no value.
    if (definition.value_optional && equals >= 0 && equals + 1 == text.size()) {
        throw UsageError(QStringLiteral("%1 needs a value after '=': %1=%2")
                             .arg(name, definition.value_syntax)
                             .toStdString());
    }
    // Refused when whether the step takes a value disagrees with whether '=' was written, except a
    // bare optional-value step. A value-taking step without '=' "needs a value", and a valueless
    // step with '=' "takes no value".
    if (takes_value != (equals >= 0) && !(definition.value_optional && equals < 0)) {
        throw UsageError(takes_value ? QStringLiteral("%1 needs a value: %1=%2")
                                           .arg(name, definition.value_syntax)
                                           .toStdString()
                                     : QStringLiteral("%1 takes no value").arg(name).toStdString());
    }
    // The last field is true only when the step's value is to be checked against the picture and a
    // value was actually written.
    return PlannedStep{text, &definition,
                       definition.make(equals < 0 ? QString() : text.mid(equals + 1)),
                       definition.value_checked_against_picture && equals >= 0};
}

void set_format(Pipeline& pipeline, const QString& value) {
    const OutputFormat* format = find_output_format(value);
    if (format == nullptr) {
        throw UsageError(QStringLiteral("unknown format '%1'; the formats are: %2")
                             .arg(value, output_format_list())
                             .toStdString());
    }
    // The format's own name is stored, not the text as typed.
    pipeline.format = format->name;
}

// OUTPUT's extension names its format, so the name never disagrees with the bytes; a name
// without an extension keeps the default.
void set_format_from_output_name(Pipeline& pipeline, const QString& output) {
    const QString extension = QFileInfo(output).suffix();
    // QFileInfo::suffix is the part after the last dot, so "out.tar.gz" is looked up as "gz". A
    // name such as "out" keeps the pipeline's default.
    if (extension.isEmpty()) {
        return;
    }
    const OutputFormat* format = find_output_format(extension);
    if (format == nullptr) {
        throw UsageError(QStringLiteral("OUTPUT %1: '.%2' names no format this tool writes; use "
                                        "one of the extensions %3, or give --format F")
                             .arg(QDir::toNativeSeparators(output), extension, output_format_list())
                             .toStdString());
    }
    pipeline.format = format->name;
}

void set_icon_size(Pipeline& pipeline, const QString& value) {
    bool ok = false;
    // Non-numeric text sets ok to false; unlike --quality, no range is checked here.
    pipeline.options.icon_size = value.toInt(&ok);
    if (!ok) {
        throw UsageError("--icon-size takes a whole number");
    }
}

void set_quality(Pipeline& pipeline, const QString& value) {
    bool ok = false;
    const int quality = value.toInt(&ok);
    // Both bounds are inclusive.
    if (!ok || quality < MIN_QUALITY || quality > MAX_QUALITY) {
        throw UsageError(QStringLiteral("--quality takes a whole number from %1 to %2, not '%3'")
                             .arg(MIN_QUALITY)
                             .arg(MAX_QUALITY)
                             .arg(value)
                             .toStdString());
    }
    pipeline.options.quality = quality;
}

// Carries out `option`, given its value when it takes one.
void apply_option(const OptionDeclaration& option, const QString& value, Request& request) {
    switch (option.id) {
        case OptionId::Format:
            set_format(request.pipeline, value);
            // Recorded so that, in the single-file form, an explicit --format wins over OUTPUT's
            // extension wherever it stands, since the extension is read only after all arguments.
            request.format_given = true;
            break;
        case OptionId::IconSize:
            set_icon_size(request.pipeline, value);
            break;
        case OptionId::Quality:
            set_quality(request.pipeline, value);
            break;
        case OptionId::StripMetadata:
            request.pipeline.strip_metadata = true;
            break;
        case OptionId::StripLocation:
            request.pipeline.strip_location = true;
            break;
        case OptionId::Time:
            request.time = true;
            break;
        case OptionId::OutDir:
            request.out_dir = value;
            break;
        case OptionId::Step:
            request.pipeline.steps.push_back(plan_step(value));
            break;
        case OptionId::Overwrite:
            request.overwrite = true;
            break;
        case OptionId::Version:
        case OptionId::Help:
            // Both are found by parse_command_line, which returns before either form is parsed, so
            // neither reaches here.
            break;  // read before either form is parsed
    }
}

// The options both forms share; true when `arguments[i]` was one (i then past its value).
bool take_shared_option(const QStringList& arguments, int& i, Request& request) {
    const OptionDeclaration* option = find_option(arguments.at(i));
    if (option == nullptr || option->folder_only ||
        (option->takes_value() && i + 1 >= arguments.size())) {
        return false;
    }
    // ++i moves past the value, so the caller's loop increment lands on the argument after it.
    apply_option(*option, option->takes_value() ? arguments.at(++i) : QString(), request);
    return true;
}

void check_output_options(const Pipeline& pipeline) {
    // The format's own check decides whether options such as quality or icon size fit it.
    output_formats().at(pipeline.format).check(pipeline.options);
}

Request parse_single_file(const QStringList& arguments) {
    Request request;
    request.form = Request::Form::SingleFile;
    QStringList positional;
    // Index 0 is the program name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (take_shared_option(arguments, i, request)) {
            continue;
        }
        // An unknown "--" argument is an error only before INPUT and OUTPUT are found. Afterwards
        // it is kept as a step and refused by plan_step as an unknown step. Single-dash arguments
        // are always positional.
        if (argument.startsWith("--") && positional.size() < 2) {
            throw UsageError(QStringLiteral("unknown option '%1'").arg(argument).toStdString());
        }
        positional << argument;
    }
    if (positional.size() < 2) {
        throw UsageError("INPUT and OUTPUT are required");
    }
    request.input = positional.takeFirst();
    request.output = positional.takeFirst();
    // The standard stream has no extension to read, so it keeps the default format unless --format
    // is given.
    if (!request.format_given && request.output != QLatin1String(STANDARD_STREAM)) {
        set_format_from_output_name(request.pipeline, request.output);
    }
    // Positional steps come after any --step options, which were pushed during the loop. "in.png
    // out.png A --step B" runs B, then A.
    for (const QString& step : positional) {
        request.pipeline.steps.push_back(plan_step(step));
    }
    check_output_options(request.pipeline);
    return request;
}

Request parse_folder(const QStringList& arguments) {
    Request request;
    request.form = Request::Form::Folder;
    bool options_ended = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Tested before "--" is handled, so it is refused even after "--".
        if (argument == QLatin1String(STANDARD_STREAM)) {
            throw UsageError(
                "INPUT - (standard input) is for the single-file form only; write "
                "./- for a file named -");
        }
        // After "--", every argument is an input, even one starting with '-'.
        if (options_ended || !argument.startsWith('-')) {
            request.inputs << argument;
        } else if (argument == "--") {
            options_ended = true;
        } else if (const OptionDeclaration* option = find_option(argument); option == nullptr) {
            throw UsageError(QStringLiteral("unknown option '%1'").arg(argument).toStdString());
        } else if (option->takes_value() && i + 1 >= arguments.size()) {
            throw UsageError(QStringLiteral("%1 needs a value").arg(argument).toStdString());
        } else {
            // Unlike take_shared_option, folder-only options are applied here too.
            apply_option(*option, option->takes_value() ? arguments.at(++i) : QString(), request);
        }
    }
    // The checks run in this order, so a line with no --out-dir and no --step reports the missing
    // --out-dir.
    if (request.out_dir.isEmpty()) {
        throw UsageError("--out-dir DIR is required with --step");
    }
    if (request.pipeline.steps.empty()) {
        throw UsageError("at least one --step STEP is required with --out-dir");
    }
    if (request.inputs.isEmpty()) {
        throw UsageError("no INPUT given");
    }
    check_output_options(request.pipeline);
    return request;
}

}  // namespace

Request parse_command_line(const QStringList& arguments) {
    // The program name is dropped before looking for options.
    const QStringList options = arguments.mid(1);
    Request request;
    const auto given = [&options](OptionId id) {
        return std::any_of(options.begin(), options.end(),
                           [id](const QString& argument) { return is_option(argument, id); });
    };
    // --help anywhere wins over everything else, even arguments that would be errors, and returns
    // a default-constructed Request.
    if (given(OptionId::Help)) {
        return request;
    }
    if (given(OptionId::Version)) {
        request.form = Request::Form::Version;
        return request;
    }
    // Only options before "--" select the form, so an input named like a folder-only option after
    // "--" does not switch to it.
    const int end = options.indexOf("--");
    const QStringList before_end = end < 0 ? options : options.mid(0, end);
    // For example "a.jpg --out-dir d --step NAME" has --out-dir before any "--", so the folder
    // form parses it.
    const bool folder = std::any_of(before_end.begin(), before_end.end(), is_folder_option);
    return folder ? parse_folder(arguments) : parse_single_file(arguments);
}

namespace {

// `first` (already padded to the text's column), then the words of `text` in lines of at most
// `width` characters, the later lines indented by `indent`.
QString wrapped(const QString& first, const QString& text, int indent, int width) {
    // A word joins the current line unless that line already has words and adding a space and the
    // word would exceed width; the padded `first` counts toward the width. A word longer than the
    // width still goes on a line of its own.
    QString out;
    QString line = first;
    bool line_has_words = false;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        if (line_has_words && line.size() + 1 + word.size() > width) {
            out += line + '\n';
            line = QString(indent, ' ');
            line_has_words = false;
        }
        if (line_has_words) {
            line += ' ';
        }
        line += word;
        line_has_words = true;
    }
    return out + line + '\n';
}

}  // namespace

QString usage_text() {
    QString text;
    QString lead = QStringLiteral("usage: ");
    for (const QString& form : usage_forms()) {
        // "usage: " and the seven spaces after it are the same width, so the later forms line up
        // under the first, and their wrapped lines are indented 21.
        text += wrapped(lead, form, 21, 88);
        lead = QStringLiteral("       ");
    }
    // Drops the newline wrapped left after the last form.
    return text.chopped(1);
}

QString version_text() {
    return QStringLiteral("vexlora-batch " VEXLORA_VERSION);
}

QString help_text() {
    QString text;
    QTextStream out(&text);
    out << usage_text() << "\n\n"
        << "Applies the Vexlora editor's own computations to pictures, for scripts and batch "
           "work.\n\n";
    for (const DescriptionParagraph& paragraph : description()) {
        QStringList sentences;
        for (const DescriptionSentence& sentence : paragraph) {
            // Sentences marked man_page_only are left out of --help.
            if (!sentence.man_page_only) {
                sentences << plain_text(sentence.text);
            }
        }
        if (!sentences.isEmpty()) {
            // Each paragraph is one wrapped block followed by a blank line; a paragraph whose
            // every sentence is man_page_only prints nothing.
            out << wrapped(QString(), sentences.join(' '), 0, 88) << '\n';
        }
    }
    out << "Options:\n";
    for (const DocumentedOption& option : documented_options()) {
        const QString flags =
            option.value.isEmpty() ? option.flags : option.flags + ' ' + option.value;
        out << wrapped("  " + flags.leftJustified(19), option.text, 21, 90);
    }
    out << "\nSteps:\n";
    constexpr int STEP_COLUMN = 29;
    for (const DocumentedStep& step : documented_steps()) {
        // A form as wide as its column gets a line of its own, so it never runs into its text.
        if (step.form.size() >= STEP_COLUMN) {
            out << "  " << step.form << '\n';
        }
        const QString tag = step.form.size() < STEP_COLUMN ? step.form : QString();
        // The text column is STEP_COLUMN + 2, counting the two leading spaces before the padded
        // tag.
        out << wrapped("  " + tag.leftJustified(STEP_COLUMN), step.text, STEP_COLUMN + 2, 100);
    }
    out << "\nExit status:\n";
    for (const DocumentedEntry& status : exit_statuses()) {
        out << wrapped("  " + status.name.leftJustified(5), status.text, 7, 90);
    }
    out << "\nEnvironment:\n";
    for (const DocumentedEntry& variable : environment_variables()) {
        out << wrapped("  " + variable.name.leftJustified(28), variable.text, 30, 90);
    }
    out << "\nExamples:\n";
    for (const QString& example : examples()) {
        out << "  " << example << '\n';
    }
    return text;
}

}  // namespace vexlora::batch
