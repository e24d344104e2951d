#pragma once
// What vexlora-batch --help and the man page list, declared once and read by both. The steps
// and the formats come from the registry, the icon sizes from the Iconify tool's declaration:
// never a copy.

#include <QString>
#include <QStringList>
#include <vector>

namespace vexlora::batch {

struct DocumentedOption {
    QString flags;  // "-o, --out-dir"
    QString value;  // "DIR"; empty for a switch
    QString text;
};

struct DocumentedStep {
    QString form;  // "resize=WxH", or the name alone for a step without a value
    QString text;
};

struct DocumentedEntry {
    QString name;  // an exit status, an environment variable
    QString text;
};

// The two forms' synopses, without the leading "usage: ".
QStringList usage_forms();
std::vector<DocumentedOption> documented_options();
// Every registered step, by name.
std::vector<DocumentedStep> documented_steps();
// The registered output formats, by name.
QStringList format_names();
// "16, 24, …, 256{last}512" from the icon sizes the Iconify tool declares.
QString listed_icon_sizes(const QString& last_separator);
std::vector<DocumentedEntry> exit_statuses();
std::vector<DocumentedEntry> environment_variables();
QStringList examples();

}  // namespace vexlora::batch
