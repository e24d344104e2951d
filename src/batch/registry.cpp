/*
 * Keeps the batch steps and output formats in name-ordered maps. The step table is built once, on
 * first call, from the tool declarations that are steps. The format table starts empty and fills
 * as Registration objects are constructed. find_output_format and output_format_list both walk
 * that format table.
 */
#include "batch/registry.h"

#include "batch/tool_steps.h"
#include "tools/tool_list.h"

namespace vexlora::batch {

const std::map<QString, StepDefinition>& steps() {
    // Built on first call and never changed after; a repeated id keeps the first tool, since
    // emplace does not replace.
    static const std::map<QString, StepDefinition> table = [] {
        std::map<QString, StepDefinition> steps;
        for (const ToolDeclaration* tool : tool_declarations()) {
            if (tool->is_step()) {
                steps.emplace(QString::fromLatin1(tool->id), step_of(*tool));
            }
        }
        return steps;
    }();
    return table;
}

std::map<QString, OutputFormat>& output_formats() {
    // A function-local static, so a Registration constructed during another unit's static
    // initialisation finds the table already made, whatever the units' order.
    static std::map<QString, OutputFormat> table;
    return table;
}

const OutputFormat* find_output_format(const QString& name) {
    // Only the query is lower-cased, so a match needs the stored names and other names to be
    // lowercase already.
    const QString wanted = name.toLower();
    for (const auto& [own_name, format] : output_formats()) {
        if (own_name == wanted || format.other_names.contains(wanted)) {
            return &format;
        }
    }
    return nullptr;
}

QString output_format_list() {
    QStringList names;
    for (const auto& [name, format] : output_formats()) {
        names << (format.other_names.isEmpty()
                      ? name
                      : QStringLiteral("%1 (or %2)")
                            .arg(name, format.other_names.join(QStringLiteral(", "))));
    }
    return names.join(QStringLiteral(", "));
}

Registration::Registration(OutputFormat format) {
    const QString name = format.name;
    // A second format with the same name is dropped, since emplace keeps the first.
    output_formats().emplace(name, std::move(format));
}

}  // namespace vexlora::batch
