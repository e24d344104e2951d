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
