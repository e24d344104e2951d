#pragma once
// The editor's command line: `vexlora [picture]`, `--help` and `--version`. The picture, if
// any, opens at start ("Open with"); the editor opens one picture at a time.

#include <QString>
#include <QStringList>

namespace vexlora {

struct EditorCommandLine {
    enum class Action { Run, Help, Version, Refused };
    Action action = Action::Run;
    QString picture;         // opened at start; empty when none was given
    QStringList not_opened;  // further file arguments, reported on standard error
    QString error;           // why the line was refused (Refused)
};

// `arguments` with the program first. --help wins over --version, and both over errors.
EditorCommandLine parse_editor_command_line(const QStringList& arguments);

QString editor_usage_text();
QString editor_help_text();
QString editor_version_text();
// The line printed when more than one file was given.
QString not_opened_message(const QStringList& files);

}  // namespace vexlora
