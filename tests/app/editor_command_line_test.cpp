// The editor's command line: the parse as a table, the real program's --help and --version,
// and a start-up file that is not a picture.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "app/editor_command_line.h"
#include "support/fake_prompts.h"
#include "support/fixtures.h"
#include "ui/shell/main_window.h"

namespace vexlora {
namespace {

using Action = EditorCommandLine::Action;

struct LineCase {
    QStringList arguments;  // after the program's name
    Action action;
    QString picture;
    QStringList not_opened;
    QString error_mentions;
};

TEST(EditorCommandLine, ReadsEachForm) {
    const LineCase cases[] = {
        {{}, Action::Run, {}, {}, {}},
        {{"photo.jpg"}, Action::Run, "photo.jpg", {}, {}},
        {{"a.jpg", "b.png", "c.bmp"}, Action::Run, "a.jpg", {"b.png", "c.bmp"}, {}},
        {{"--", "-dash.png"}, Action::Run, "-dash.png", {}, {}},
        {{"--help"}, Action::Help, {}, {}, {}},
        {{"-h"}, Action::Help, {}, {}, {}},
        {{"photo.jpg", "--help"}, Action::Help, {}, {}, {}},
        {{"--version", "--help"}, Action::Help, {}, {}, {}},
        {{"--bogus", "--help"}, Action::Help, {}, {}, {}},
        {{"--version"}, Action::Version, {}, {}, {}},
        {{"-v", "photo.jpg"}, Action::Version, {}, {}, {}},
        {{"--bogus", "photo.jpg"}, Action::Refused, {}, {}, "bogus"},
        {{"-x"}, Action::Refused, {}, {}, "x"},
        // Qt's options, when they are still in the line, are no -v or -h.
        {{"-reverse", "photo.jpg"}, Action::Refused, {}, {}, "reverse"},
        {{"-stylesheet", "a.qss"}, Action::Refused, {}, {}, "stylesheet"},
    };
    for (const LineCase& c : cases) {
        const QString shown = c.arguments.join(' ');
        const EditorCommandLine line =
            parse_editor_command_line(QStringList{"vexlora"} + c.arguments);
        EXPECT_EQ(line.action, c.action) << shown.toStdString();
        EXPECT_EQ(line.picture, c.picture) << shown.toStdString();
        EXPECT_EQ(line.not_opened, c.not_opened) << shown.toStdString();
        EXPECT_EQ(line.error.isEmpty(), c.error_mentions.isEmpty()) << shown.toStdString();
        EXPECT_TRUE(line.error.contains(c.error_mentions)) << line.error.toStdString();
    }
}

TEST(EditorCommandLine, NamesTheFilesNotOpened) {
    const QString message = not_opened_message({"b.png", "c.bmp"});
    EXPECT_TRUE(message.contains("b.png") && message.contains("c.bmp")) << message.toStdString();
}

struct ProgramRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// The real program, bounded in time. `environment` is added to (or replaces in) this one.
ProgramRun run_editor(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VEXLORA_BIN_DIR "/vexlora"), arguments);
    ProgramRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// --help and --version print and exit without a window system: the display is taken away and
// the platform named is one that cannot start here.
TEST(EditorProgram, HelpAndVersionExitZeroWithTheirTexts) {
    QProcessEnvironment no_display = QProcessEnvironment::systemEnvironment();
    no_display.remove(QStringLiteral("DISPLAY"));
    no_display.remove(QStringLiteral("WAYLAND_DISPLAY"));
    no_display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    struct Case {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{"--help"}, editor_help_text()},
        {{"-h", "photo.jpg"}, editor_help_text()},
        {{"--version"}, editor_version_text() + '\n'},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_editor(c.arguments, no_display);
        EXPECT_EQ(run.exit_code, 0) << c.arguments.join(' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out, c.expected) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(editor_version_text(), QStringLiteral("vexlora " VEXLORA_VERSION));
    EXPECT_TRUE(editor_help_text().contains("--version"));
}

TEST(EditorProgram, AnUnknownOptionIsAUsageError) {
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ProgramRun run = run_editor({"--bogus"}, offscreen);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.err.contains("bogus")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(editor_usage_text())) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// What opens at start goes through the window's load: a file that is not a picture is named in
// the box, whatever the decoder's reason says.
TEST(EditorStart, AFileThatIsNotAPictureIsNamedInTheBox) {
    QTemporaryDir dir;
    auto prompts = std::make_shared<test::FakePrompts>();
    WindowServices services;
    services.prompts = prompts;
    AdvancedVexlora window(services);
    const QString paths[] = {
        test::write_bytes(dir, "notes.txt", "just some text, not a picture\n"),
        dir.filePath("missing.png"),
        QStringLiteral("--hepl"),
    };
    for (const QString& path : paths) {
        EXPECT_FALSE(window.load_input_image(path));
        ASSERT_NE(prompts->last(), nullptr);
        EXPECT_TRUE(prompts->last()->text.startsWith("Could not open image:\n"));
        EXPECT_TRUE(prompts->last()->text.contains(QDir::toNativeSeparators(path)))
            << prompts->last()->text.toStdString();
    }
}

}  // namespace
}  // namespace vexlora
