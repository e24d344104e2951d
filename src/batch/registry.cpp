#include "batch/registry.h"

namespace vexlora::batch {

std::map<QString, StepDefinition>& steps() {
    static std::map<QString, StepDefinition> table;
    return table;
}

std::map<QString, OutputFormat>& output_formats() {
    static std::map<QString, OutputFormat> table;
    return table;
}

const OutputFormat* find_output_format(const QString& name) {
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

Registration::Registration(std::vector<StepDefinition> definitions) {
    for (auto& definition : definitions) {
        const QString name = definition.name;
        steps().emplace(name, std::move(definition));
    }
}

Registration::Registration(OutputFormat format) {
    const QString name = format.name;
    output_formats().emplace(name, std::move(format));
}

double parse_real(const QString& step, const QString& value) {
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok) {
        throw UsageError(QStringLiteral("%1: '%2' is not a number").arg(step, value).toStdString());
    }
    return number;
}

}  // namespace vexlora::batch
