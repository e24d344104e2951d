#include "batch/tool_steps.h"

#include <algorithm>

#include "batch/interrupt.h"
#include "batch/steps_background.h"
#include "tools/parameter_values.h"

namespace vexlora::batch {
namespace {

// The value read by its parameter's kind; a refusal names the step.
ParameterValue read_value(const ToolDeclaration& tool, const ParameterDeclaration& parameter,
                          const QString& value) {
    try {
        return read_parameter_value(parameter, value);
    } catch (const MissingParameterValue& missing) {
        throw UsageError(QStringLiteral("%1 %2")
                             .arg(QString::fromLatin1(tool.id), QString::fromUtf8(missing.what()))
                             .toStdString());
    } catch (const ParameterValueError& error) {
        throw UsageError(QStringLiteral("%1: %2")
                             .arg(QString::fromLatin1(tool.id), QString::fromUtf8(error.what()))
                             .toStdString());
    }
}

QString count_word(std::size_t count) {
    static const char* const WORDS[] = {"no",   "one", "two",   "three", "four",
                                        "five", "six", "seven", "eight", "nine"};
    return count < std::size(WORDS) ? QString::fromLatin1(WORDS[count]) : QString::number(count);
}

// Several values are given separated by commas; a single one is taken whole (a file name may
// hold a comma).
ParameterValues read_values(const ToolDeclaration& tool, const QString& value) {
    if (tool.value_optional() && value.isNull()) {
        return {};
    }
    const std::size_t count = tool.parameters.size();
    const QStringList parts = count > 1 ? value.split(u',') : QStringList{value};
    if (count > 1 && static_cast<std::size_t>(parts.size()) != count) {
        throw UsageError(
            QStringLiteral("%1 takes %2 values: %1=%3")
                .arg(QString::fromLatin1(tool.id), count_word(count), tool.value_syntax())
                .toStdString());
    }
    ParameterValues values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(read_value(tool, tool.parameters[i], parts.at(int(i))));
    }
    return values;
}

ToolContext tool_context(const StepContext& step) {
    return ToolContext{[] { return &background_segmenter(); }, &interrupt_cancellation(),
                       step.picture_dropped_after};
}

// A value beyond the picture's longer side leaves nothing of the picture to see; such values
// are brought down to that side, and the user is told.
ParameterValues values_within_picture(const ToolDeclaration& tool, ParameterValues values,
                                      const QImage& image, const StepContext& context) {
    const int side = std::max(image.width(), image.height());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ParameterDeclaration& parameter = tool.parameters[i];
        int* pixels = std::get_if<int>(&values[i]);
        if (!parameter.at_most_picture_side || pixels == nullptr || *pixels <= side) {
            continue;
        }
        context.tell(QStringLiteral("%1: the %2 %3 is beyond the picture's longer side; %4 used")
                         .arg(QString::fromLatin1(tool.id), QString::fromLatin1(parameter.name))
                         .arg(*pixels)
                         .arg(side));
        *pixels = side;
    }
    return values;
}

// A box is checked to lie within the picture before the tool cuts out.
bool checks_box(const ToolDeclaration& tool) {
    return std::any_of(tool.parameters.begin(), tool.parameters.end(),
                       [](const ParameterDeclaration& p) { return p.kind == ParameterKind::Box; });
}

bool limited_by_picture(const ToolDeclaration& tool) {
    return std::any_of(tool.parameters.begin(), tool.parameters.end(),
                       [](const ParameterDeclaration& p) { return p.at_most_picture_side; });
}

// Bound once for every picture the step is given, unless a value depends on the picture.
StepAction action_of(const ToolDeclaration& tool, const ParameterValues& values) {
    if (limited_by_picture(tool)) {
        return [&tool, values](const Picture& picture, const StepContext& context) {
            const ToolRun run =
                tool.compute(tool, values_within_picture(tool, values, picture.pixels(), context));
            return run(picture, tool_context(context));
        };
    }
    const ToolRun run = tool.compute(tool, values);
    return [run](const Picture& picture, const StepContext& context) {
        return run(picture, tool_context(context));
    };
}

}  // namespace

StepDefinition step_of(const ToolDeclaration& tool) {
    return StepDefinition{
        QString::fromLatin1(tool.id),
        tool.value_syntax(),
        tool.help(tool),
        tool.failure(),
        [&tool](const QString& value) { return action_of(tool, read_values(tool, value)); },
        tool.cuts_out,
        tool.value_optional(),
        checks_box(tool),
        tool.changes};
}

}  // namespace vexlora::batch
