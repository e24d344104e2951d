#include "batch/tool_steps.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "batch/interrupt.h"
#include "batch/steps_background.h"
#include "tools/crop_rotate.h"
#include "tools/resize.h"

namespace vexlora::batch {
namespace {

UsageError refusal(const ToolDeclaration& tool, const QString& message) {
    return UsageError(
        QStringLiteral("%1: %2").arg(QString::fromLatin1(tool.id), message).toStdString());
}

double read_real(const ToolDeclaration& tool, const ParameterDeclaration& parameter,
                 const QString& value) {
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok) {
        throw refusal(tool, QStringLiteral("'%1' is not a number").arg(value));
    }
    if (parameter.has_closed_range()) {
        if (!(number >= parameter.minimum && number <= parameter.maximum)) {
            throw refusal(tool, QStringLiteral("'%1' is not from %2 to %3")
                                    .arg(value, QString::number(parameter.minimum),
                                         QString::number(parameter.maximum)));
        }
    } else if (!std::isfinite(number)) {
        throw refusal(tool, QStringLiteral("'%1' is not a finite number").arg(value));
    }
    return number;
}

int read_pixels(const ToolDeclaration& tool, const ParameterDeclaration& parameter,
                const QString& value) {
    bool ok = false;
    const int pixels = value.trimmed().toInt(&ok);
    if (!ok || pixels < parameter.minimum) {
        throw refusal(tool, QStringLiteral("'%1' is not a whole number of pixels (%2 or more)")
                                .arg(value, QString::number(parameter.minimum)));
    }
    return pixels;
}

QColor read_colour(const ToolDeclaration& tool, const ParameterDeclaration& parameter,
                   const QString& value) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(value.trimmed()).hasMatch()) {
        throw refusal(tool, QStringLiteral("'%1' is not a colour %2")
                                .arg(value, QString::fromLatin1(parameter.syntax)));
    }
    return QColor(value.trimmed());
}

QString read_file_name(const ToolDeclaration& tool, const QString& value) {
    if (value.isEmpty()) {
        throw UsageError(
            QStringLiteral("%1 needs a file name").arg(QString::fromLatin1(tool.id)).toStdString());
    }
    return value;
}

Dimensions read_size(const ToolDeclaration& tool, const QString& value) {
    try {
        return parse_dimensions(value.trimmed());
    } catch (const DimensionsError& error) {
        throw refusal(tool, QString::fromUtf8(error.what()));
    }
}

PixelRectangle read_rectangle(const ToolDeclaration& tool, const QString& value) {
    try {
        return crop_rotate::parse_crop_rectangle(value.trimmed());
    } catch (const crop_rotate::CropValueError& error) {
        throw refusal(tool, QString::fromUtf8(error.what()));
    }
}

AspectRatio read_ratio(const ToolDeclaration& tool, const QString& value) {
    try {
        return crop_rotate::parse_aspect_ratio(value.trimmed());
    } catch (const crop_rotate::CropValueError& error) {
        throw refusal(tool, QString::fromUtf8(error.what()));
    }
}

QString read_choice(const ToolDeclaration& tool, const ParameterDeclaration& parameter,
                    const QString& value) {
    const QStringList choices = parameter.choices();
    if (!choices.contains(value)) {
        throw refusal(tool, QStringLiteral("'%1' is not one of: %2")
                                .arg(value, choices.join(QStringLiteral(", "))));
    }
    return value;
}

ParameterValue read_value(const ToolDeclaration& tool, const ParameterDeclaration& parameter,
                          const QString& value) {
    switch (parameter.kind) {
        case ParameterKind::Real:
            return read_real(tool, parameter, value);
        case ParameterKind::Pixels:
            return read_pixels(tool, parameter, value);
        case ParameterKind::Colour:
            return read_colour(tool, parameter, value);
        case ParameterKind::PictureFile:
            return read_file_name(tool, value);
        case ParameterKind::Size:
            return read_size(tool, value);
        case ParameterKind::Rectangle:
            return read_rectangle(tool, value);
        case ParameterKind::Ratio:
            return read_ratio(tool, value);
        case ParameterKind::Choice:
            break;
    }
    return read_choice(tool, parameter, value);
}

QString count_word(std::size_t count) {
    static const char* const WORDS[] = {"no",   "one", "two",   "three", "four",
                                        "five", "six", "seven", "eight", "nine"};
    return count < std::size(WORDS) ? QString::fromLatin1(WORDS[count]) : QString::number(count);
}

// Several values are given separated by commas; a single one is taken whole (a file name may
// hold a comma).
ParameterValues read_values(const ToolDeclaration& tool, const QString& value) {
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

ToolContext batch_context() {
    return ToolContext{[] { return &background_segmenter(); }, &interrupt_cancellation(),
                       current_stored_orientation()};
}

// A value beyond the picture's longer side leaves nothing of the picture to see; such values
// are brought down to that side, and the user is told.
ParameterValues values_within_picture(const ToolDeclaration& tool, ParameterValues values,
                                      const QImage& image) {
    const int side = std::max(image.width(), image.height());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ParameterDeclaration& parameter = tool.parameters[i];
        int* pixels = std::get_if<int>(&values[i]);
        if (!parameter.at_most_picture_side || pixels == nullptr || *pixels <= side) {
            continue;
        }
        step_note(QStringLiteral("%1: the %2 %3 is beyond the picture's longer side; %4 used")
                      .arg(QString::fromLatin1(tool.id), QString::fromLatin1(parameter.name))
                      .arg(*pixels)
                      .arg(side));
        *pixels = side;
    }
    return values;
}

bool limited_by_picture(const ToolDeclaration& tool) {
    return std::any_of(tool.parameters.begin(), tool.parameters.end(),
                       [](const ParameterDeclaration& p) { return p.at_most_picture_side; });
}

// Bound once for every picture the step is given, unless a value depends on the picture.
StepAction action_of(const ToolDeclaration& tool, const ParameterValues& values) {
    if (limited_by_picture(tool)) {
        return [&tool, values](const QImage& image) {
            return tool.compute(tool, values_within_picture(tool, values, image))(image,
                                                                                  batch_context());
        };
    }
    const ToolRun run = tool.compute(tool, values);
    return [run](const QImage& image) { return run(image, batch_context()); };
}

}  // namespace

StepDefinition step_of(const ToolDeclaration& tool) {
    return StepDefinition{
        QString::fromLatin1(tool.id),
        tool.value_syntax(),
        tool.help(tool),
        tool.failure(),
        [&tool](const QString& value) { return action_of(tool, read_values(tool, value)); },
        tool.cuts_out};
}

}  // namespace vexlora::batch
