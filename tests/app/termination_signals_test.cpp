// SIGTERM, SIGINT and SIGHUP end the editor as a close does: a save in progress is abandoned and
// leaves no hidden temporary file, and the process exits with 128 + the signal's number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <iostream>

#include "app/termination_signals.h"
#include "core/file_write.h"
#include "imaging/codecs/png.h"
#include "support/fake_prompts.h"
#include "ui/shell/main_window.h"

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace vexlora {
namespace {

#ifdef Q_OS_UNIX
const char* const CHILD_FOLDER = "VEXLORA_SIGNAL_TEST_FOLDER";
constexpr int PICTURE_SIDE = 3000;  // tens of megabytes of PNG: each save takes a while
constexpr int MAX_SAVES = 20;

// A kill(1), a Ctrl+C in the terminal, the terminal closed or a logout.
const int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// Sets a signal's action for the life of a scope, as a parent process (a shell, nohup) may have.
class SignalActionForScope {
  public:
    SignalActionForScope(int signal_number, void (*handler)(int)) : signal_number_(signal_number) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number_, &action, &before_);
    }
    ~SignalActionForScope() { sigaction(signal_number_, &before_, nullptr); }

  private:
    int signal_number_;
    struct sigaction before_ {};
};

void (*handler_of(int signal_number))(int) {
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    return action.sa_handler;
}

TEST(TerminationSignals, EachSignalArrivesOnTheGuiThreadAndTheOldHandlerComesBack) {
    for (const int signal_number : ENDING_SIGNALS) {
        const SignalActionForScope by_default(signal_number, SIG_DFL);
        {
            TerminationSignals termination;
            QSignalSpy received(&termination, &TerminationSignals::received);
            ASSERT_EQ(::raise(signal_number), 0);
            ASSERT_TRUE(received.count() == 1 || received.wait(30000)) << signal_number;
            EXPECT_EQ(received.takeFirst().at(0).toInt(), signal_number);
        }
        EXPECT_EQ(handler_of(signal_number), SIG_DFL) << signal_number;
    }
}

// `nohup vexlora &` from a terminal: its parent ignored SIGHUP so the editor outlives the
// terminal; a script's background job has SIGINT ignored. Such a signal is left ignored.
TEST(TerminationSignals, ASignalIgnoredFromTheStartStaysIgnored) {
    for (const int signal_number : ENDING_SIGNALS) {
        const SignalActionForScope ignored(signal_number, SIG_IGN);
        {
            TerminationSignals termination;
            EXPECT_EQ(handler_of(signal_number), SIG_IGN) << signal_number;
            QSignalSpy received(&termination, &TerminationSignals::received);
            ASSERT_EQ(::raise(signal_number), 0);
            QCoreApplication::processEvents();
            EXPECT_EQ(received.count(), 0) << signal_number;
        }
        EXPECT_EQ(handler_of(signal_number), SIG_IGN) << signal_number;
    }
}

// The child's part, run by the test below: the editor's window with its signals wired as the
// program wires them, saving numbered copies of the picture one after the other until it is
// stopped; the process ends with the application's exit status.
TEST(EditorSignalsChild, SavesUntilStopped) {
    const QString folder = qEnvironmentVariable(CHILD_FOLDER);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "the child of SignalsDuringASave";
    }
    WindowServices services;
    services.prompts = std::make_shared<test::FakePrompts>();
    AdvancedVexlora window(services);
    end_editor_on_termination_signals(window);
    if (!window.load_input_image(QDir(folder).filePath("photo.png"))) {
        std::_Exit(3);
    }
    int saves = 0;
    std::function<void()> save_again = [&] {
        if (++saves <= MAX_SAVES) {
            window.save_edited_image();
            QTimer::singleShot(0, &window, save_again);
        }
    };
    QTimer::singleShot(0, &window, save_again);
    std::_Exit(QApplication::exec());
}

QImage noise(int side) {
    QImage image(side, side, QImage::Format_RGBA8888);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        QRandomGenerator::global()->fillRange(row, side);
    }
    return image;
}

QStringList names_in(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
}

TEST(EditorSignals, ASignalDuringASaveEndsTheEditorWithoutATemporaryFile) {
    const QByteArray picture = encode_png(noise(PICTURE_SIDE));
    for (const int signal_number : ENDING_SIGNALS) {
        QTemporaryDir dir;
        write_file_atomically(dir.filePath("photo.png"), picture);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(CHILD_FOLDER, dir.path());
        child.setProcessEnvironment(environment);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child starts as the editor does from a desktop, whatever this test's own parent
        // ignores (a run under nohup ignores SIGHUP).
        child.setChildProcessModifier([] {
            for (const int ending : ENDING_SIGNALS) {
                ::signal(ending, SIG_DFL);
            }
        });
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=EditorSignalsChild.SavesUntilStopped"});
        ASSERT_TRUE(child.waitForStarted());

        // Stops the child while a save is in progress: once its temporary file shows.
        QElapsedTimer waited;
        waited.start();
        bool caught_in_progress = false;
        while (!caught_in_progress && waited.elapsed() < 120000 &&
               child.state() == QProcess::Running) {
            caught_in_progress = !names_in(dir.path(), ".vexlora-save-*").isEmpty();
            QThread::usleep(200);
        }
        ASSERT_EQ(child.state(), QProcess::Running) << "exit code " << child.exitCode();
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), signal_number), 0);
        const bool ended = child.waitForFinished(120000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        ASSERT_TRUE(ended) << signal_number;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << signal_number;
        EXPECT_EQ(child.exitCode(), 128 + signal_number) << signal_number;
        EXPECT_TRUE(names_in(dir.path(), ".vexlora-save-*").isEmpty()) << signal_number;
        // Whatever was saved before the signal is whole.
        const QByteArray saved =
            encode_png(QImage(dir.filePath("photo.png")).convertToFormat(QImage::Format_RGBA8888));
        for (const QString& copy : names_in(dir.path(), "photo_edited_*.png")) {
            EXPECT_EQ(QFileInfo(dir.filePath(copy)).size(), saved.size()) << copy.toStdString();
        }
        if (!caught_in_progress) {
            std::cout << "note: the signal came between two saves\n";
        }
    }
}
#endif

}  // namespace
}  // namespace vexlora
