/*
 * Turns the editor's arguments into an EditorCommandLine and builds the texts printed for help,
 * usage, version and extra files. The two options are defined once at file scope, so the parser,
 * the usage line and the help listing all read the same names and descriptions. flags_of turns an
 * option's names into dashed flags for both texts. Parsing looks at help first, then version, then
 * a parse error, and only then splits the positional arguments into the picture and the rest.
 */
#include "app/editor_command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>

namespace vexlora {
namespace {

const QCommandLineOption HELP_OPTION({QStringLiteral("h"), QStringLiteral("help")},
                                     QStringLiteral("Print this text and exit."));
const QCommandLineOption VERSION_OPTION({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Print the version and exit."));

// "-h, --help" for the help text.
QString flags_of(const QCommandLineOption& option) {
    // A one-letter name gets a single dash and a longer one two: {"h", "help"} gives "-h, --help".
    QStringList flags;
    for (const QString& name : option.names()) {
        flags << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    return flags.join(QStringLiteral(", "));
}

}  // namespace

EditorCommandLine parse_editor_command_line(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-reverse, -stylesheet): read as compacted letters
    // they would be taken for -v or -h before the application has removed them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(HELP_OPTION);
    parser.addOption(VERSION_OPTION);
    // A failed parse is not acted on yet, so help or version still wins: "--help --bogus" prints
    // the help, not an error.
    const bool parsed = parser.parse(arguments);
    EditorCommandLine line;
    if (parser.isSet(HELP_OPTION)) {
        line.action = EditorCommandLine::Action::Help;
    } else if (parser.isSet(VERSION_OPTION)) {
        line.action = EditorCommandLine::Action::Version;
    } else if (!parsed) {
        line.action = EditorCommandLine::Action::Refused;
        line.error = parser.errorText();
    } else {
        QStringList files = parser.positionalArguments();
        if (!files.isEmpty()) {
            // The first positional argument is the picture and the rest are only reported: "a.jpg
            // b.jpg c.jpg" gives picture "a.jpg" and not_opened ["b.jpg", "c.jpg"]. With no
            // positional argument both stay empty and the action stays Run.
            line.picture = files.takeFirst();
            line.not_opened = files;
        }
    }
    return line;
}

QString editor_usage_text() {
    // The list separator becomes " | ", so the usage line reads "[-h | --help] [-v | --version]
    // [PICTURE]".
    return QStringLiteral("usage: vexlora [%1] [%2] [PICTURE]")
        .arg(flags_of(HELP_OPTION).replace(QStringLiteral(", "), QStringLiteral(" | ")),
             flags_of(VERSION_OPTION).replace(QStringLiteral(", "), QStringLiteral(" | ")));
}

QString editor_help_text() {
    QString text = editor_usage_text() + QStringLiteral("\n\n") +
                   QStringLiteral(
                       "Vexlora, a photo editor: opens PICTURE, if given, at start "
                       "(one picture at a time;\nmore can be opened from the "
                       "window). Batch work: vexlora-batch --help.\n\nOptions:\n");
    for (const QCommandLineOption& option : {HELP_OPTION, VERSION_OPTION}) {
        // Flags are padded to 14 characters so the descriptions line up; "-v, --version" is 13,
        // leaving one space before the two-space gap.
        text += QStringLiteral("  %1  %2\n")
                    .arg(flags_of(option).leftJustified(14), option.description());
    }
    return text;
}

QString editor_version_text() {
    return QStringLiteral("vexlora " VEXLORA_VERSION);
}

QString not_opened_message(const QStringList& files) {
    QStringList shown;
    for (const QString& file : files) {
        shown << QDir::toNativeSeparators(file);
    }
    return QStringLiteral("vexlora: opens one picture at a time; not opened: %1")
        .arg(shown.join(QStringLiteral(", ")));
}

}  // namespace vexlora
