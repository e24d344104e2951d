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

// One sentence of the description. Its text marks a placeholder as <INPUT> (the man page sets
// it in italics; plain text shows an upper-case one bare) and an option or literal as `--format`
// (bold in the man page).
struct DescriptionSentence {
    QString text;
    bool man_page_only = false;  // a detail --help leaves to the man page
};
using DescriptionParagraph = std::vector<DescriptionSentence>;

struct DocumentedEntry {
    QString name;  // an exit status, an environment variable
    QString text;
};

// The two forms' synopses, without the leading "usage: ".
QStringList usage_forms();
std::vector<DocumentedOption> documented_options();
// What the program does, in paragraphs: --help shows the sentences that are not man_page_only.
std::vector<DescriptionParagraph> description();
// How a document sets a marked text's parts.
struct MarkupStyle {
    QString (*text)(const QString& text);
    QString (*placeholder)(const QString& name);  // the name inside <...>
    QString (*literal)(const QString& literal);   // the text inside `...`
};
QString rendered(const QString& marked, const MarkupStyle& style);
// A marked text as plain text: "<INPUT>" -> "INPUT", "<stem>" stays, "`-`" -> "-".
QString plain_text(const QString& marked);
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
