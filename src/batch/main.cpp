// vexlora-batch: applies the editor's own computations to a file, for scripts and batch work.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <optional>

#include "batch/registry.h"
#include "imaging/decode.h"
#include "imaging/encode.h"

namespace vexlora::batch {
namespace {

// Printed both by --help and after every usage error.
const char* const USAGE =
    "usage: vexlora-batch [--format png|jpeg|bmp|ico] [--icon-size N] [--time] INPUT OUTPUT "
    "[STEP ...]";

// A step as typed, its definition from steps(), and the action built once from its value during
// parsing.
struct PlannedStep {
    QString text;
    // Points into the steps() registry entry found by plan_step.
    const StepDefinition* definition;
    StepAction action;
};

struct Plan {
    QString input;
    QString output;
    // When absent, the output is encoded with the "png" format.
    std::optional<QString> format;
    OutputOptions options;
    bool time = false;
    std::vector<PlannedStep> steps;
};

// One shared stream on stderr; timings flush it after each line so they appear as steps finish.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

void print_help() {
    QTextStream out(stdout);
    out << USAGE << "\n\n"
        << "Loads INPUT as the editor loads a picture, runs the steps in order and writes OUTPUT.\n"
        << "Without --format the output is a PNG with all four channels, as the editor saves "
           "it.\n\n"
        << "Options:\n"
        << "  --format F     write OUTPUT in format F:";
    // Format names come out in the registry's iteration order.
    for (const auto& [name, format] : output_formats()) {
        out << ' ' << name;
    }
    out << "\n  --icon-size N  the icon's size for --format ico (16 to 512)\n"
        << "  --time         print each step and its computation time in ms to standard error\n\n"
        << "Steps:\n";
    for (const auto& [name, step] : steps()) {
        // A step taking a value shows as name=syntax and one without as its bare name, padded to
        // 28 columns so the help texts align.
        const QString form = step.value_syntax.isEmpty() ? name : name + '=' + step.value_syntax;
        out << "  " << form.leftJustified(28) << ' ' << step.help << '\n';
    }
}

PlannedStep plan_step(const QString& text) {
    // Only the first '=' splits, so "a=b=c" gives the name "a" and the value "b=c".
    const int equals = text.indexOf('=');
    const QString name = equals < 0 ? text : text.left(equals);
    const auto found = steps().find(name);
    if (found == steps().end()) {
        throw UsageError(QStringLiteral("unknown step '%1'").arg(text).toStdString());
    }
    const StepDefinition& definition = found->second;
    const bool takes_value = !definition.value_syntax.isEmpty();
    // The presence of a value must match the definition. "name=" with an empty value counts as
    // given.
    if (takes_value != (equals >= 0)) {
        throw UsageError(takes_value ? QStringLiteral("%1 needs a value: %1=%2")
                                           .arg(name, definition.value_syntax)
                                           .toStdString()
                                     : QStringLiteral("%1 takes no value").arg(name).toStdString());
    }
    // make runs here, during parsing, before any image is decoded.
    return PlannedStep{text, &definition,
                       definition.make(equals < 0 ? QString() : text.mid(equals + 1))};
}

Plan parse_arguments(const QStringList& arguments) {
    Plan plan;
    QStringList positional;
    // Index 0 is the program name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool has_next = i + 1 < arguments.size();
        if (argument == "--time") {
            plan.time = true;
        } else if (argument == "--format" && has_next) {
            // Lowercased so that, for example, --format PNG matches the registered "png".
            plan.format = arguments.at(++i).toLower();
            if (!output_formats().count(*plan.format)) {
                throw UsageError(
                    QStringLiteral("unknown format '%1'").arg(*plan.format).toStdString());
            }
        } else if (argument == "--icon-size" && has_next) {
            bool ok = false;
            plan.options.icon_size = arguments.at(++i).toInt(&ok);
            // toInt clears ok for text that is not a whole number, such as "32px"; the range is
            // not checked here.
            if (!ok) {
                throw UsageError("--icon-size takes a whole number");
            }
        } else if (argument.startsWith("--") && positional.size() < 2) {
            throw UsageError(QStringLiteral("unknown option '%1'").arg(argument).toStdString());
        } else {
            positional << argument;
        }
    }
    if (positional.size() < 2) {
        throw UsageError("INPUT and OUTPUT are required");
    }
    plan.input = positional.takeFirst();
    plan.output = positional.takeFirst();
    for (const QString& step : positional) {
        plan.steps.push_back(plan_step(step));
    }
    return plan;
}

// Each step replaces the image, and a step's failure is rethrown with its definition's
// failure_heading on the line above.
QImage run_steps(const Plan& plan, QImage image) {
    for (const PlannedStep& step : plan.steps) {
        QElapsedTimer timer;
        timer.start();
        try {
            image = step.action(image);
        } catch (const std::exception& error) {
            throw std::runtime_error(QStringLiteral("%1:\n%2")
                                         .arg(step.definition->failure_heading, error.what())
                                         .toStdString());
        }
        // Only the action is timed; 1234567 ns prints as 1.2 ms.
        if (plan.time) {
            err() << step.text << ' ' << QString::number(timer.nsecsElapsed() / 1e6, 'f', 1)
                  << '\n';
            err().flush();
        }
    }
    return image;
}

int run(const QStringList& arguments) {
    // Checked anywhere in the arguments before parsing, so --help after the steps still prints
    // help and returns 0.
    if (arguments.contains("--help") || arguments.contains("-h")) {
        print_help();
        return 0;
    }
    Plan plan;
    try {
        plan = parse_arguments(arguments);
    } catch (const UsageError& error) {
        err() << "vexlora-batch: " << error.what() << '\n' << USAGE << '\n';
        // Exit statuses: 2 for usage errors, 1 for load, step, encode or write failures, 0 on
        // success.
        return 2;
    }
    try {
        QImage image;
        try {
            image = decode_image_file(plan.input);
        } catch (const std::exception& error) {
            throw std::runtime_error(
                QStringLiteral("Could not open image:\n%1").arg(error.what()).toStdString());
        }
        image = run_steps(plan, image);
        // at() cannot miss a name given with --format, because parsing already refused unknown
        // format names.
        const OutputFormat& format = output_formats().at(plan.format.value_or("png"));
        const QByteArray bytes = format.encode(image, plan.options);
        try {
            // The file is written only after the whole encoding has succeeded.
            write_file_atomically(plan.output, bytes);
        } catch (const std::exception& error) {
            throw std::runtime_error(QStringLiteral("Could not write %1:\n%2")
                                         .arg(plan.output, error.what())
                                         .toStdString());
        }
    } catch (const std::exception& error) {
        err() << error.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace vexlora::batch

int main(int argc, char* argv[]) {
    // The QCoreApplication is constructed first because QCoreApplication::arguments() needs an
    // instance.
    QCoreApplication app(argc, argv);
    return vexlora::batch::run(QCoreApplication::arguments());
}
