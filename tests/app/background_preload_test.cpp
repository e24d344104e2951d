// The network preload's thread, with fakes in place of the network: it runs once started, off
// the GUI thread, the load at the normal priority and the warm-up at a low one; a failure stays
// silent; closing stops a running warm-up and waits for it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <stdexcept>

#include "app/background_preload.h"
#include "support/fixtures.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace vexlora {
namespace {

TEST(BackgroundPreloadTest, LoadsOffTheGuiThreadThenWarmsUpAtLowPriority) {
    std::atomic<bool> ran{false};
    std::atomic<bool> off_gui{false};
    std::atomic<int> load_nice{-100};
    std::atomic<int> warm_nice{-100};
    std::atomic<int> load_priority{-1};
    std::atomic<int> warm_priority{-1};
    QThread* const gui = QThread::currentThread();
    const auto nice_now = [] {
#ifdef __linux__
        return getpriority(PRIO_PROCESS, 0);
#else
        return 0;
#endif
    };
    const int gui_nice = nice_now();
    {
        BackgroundPreload preload(
            [&] {
                off_gui = QThread::currentThread() != gui;
                load_nice = nice_now();
                load_priority = QThread::currentThread()->priority();
            },
            [&](Cancellation&) {
                warm_nice = nice_now();
                warm_priority = QThread::currentThread()->priority();
                ran = true;
            });
        QTest::qWait(20);
        EXPECT_FALSE(ran);  // nothing before start
        preload.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 5000));
    }
    EXPECT_TRUE(off_gui);
    EXPECT_EQ(load_nice, gui_nice);
    // What Windows and macOS honour: the runtime's workers made by the load inherit it.
    EXPECT_EQ(load_priority, QThread::NormalPriority);
    EXPECT_EQ(warm_priority, QThread::LowestPriority);
#ifdef __linux__
    EXPECT_GT(warm_nice, gui_nice);
#endif
}

TEST(BackgroundPreloadTest, AFailureIsSilentAndClosingStopsAWarmUp) {
    {
        BackgroundPreload failing(
            [] { throw std::runtime_error("no model"); },
            [](Cancellation&) { ADD_FAILURE() << "warm-up without a network"; });
        failing.start();
    }  // no exception escapes, no crash
    std::atomic<bool> stopped{false};
    {
        BackgroundPreload endless([] {},
                                  [&](Cancellation& cancel) {
                                      // Bounded: a destructor that never asks fails, not hangs.
                                      const QDeadlineTimer deadline(10000);
                                      while (!cancel.requested() && !deadline.hasExpired()) {
                                          QThread::msleep(5);
                                      }
                                      stopped = cancel.requested();
                                  });
        endless.start();
        QTest::qWait(30);
        EXPECT_TRUE(endless.is_running());
    }
    EXPECT_TRUE(stopped);
}

// The editor with a truncated runtime library beside it: the preload fails in silence, and the
// window stays up instead of dying with SIGBUS once the load maps the library.
TEST(BackgroundPreloadTest, ADamagedRuntimeLibraryBesideTheEditorFailsSilently) {
    if (QFile::exists(QStringLiteral("/usr/include/onnxruntime/onnxruntime_cxx_api.h"))) {
        GTEST_SKIP() << "the system's own ONNX Runtime would be found";
    }
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("vexlora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXLORA_BIN_DIR "/vexlora"), program));
    ASSERT_TRUE(test::write_truncated_runtime_library(dir.filePath("libonnxruntime.so.1.21.0")));
    ASSERT_TRUE(QFile::link(QStringLiteral("libonnxruntime.so.1.21.0"),
                            dir.filePath(QStringLiteral("libonnxruntime.so.1"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.insert(QStringLiteral("VEXLORA_SEGMENTATION_MODEL"),
                       test::write_bytes(dir, QStringLiteral("model.onnx"), "any bytes"));
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.start(program, {});
    ASSERT_TRUE(editor.waitForStarted(10000));
    // The load starts as the window shows; it used to die about a second later.
    EXPECT_FALSE(editor.waitForFinished(4000))
        << "exit status " << int(editor.exitStatus()) << ", code " << editor.exitCode();
    const QString errors = QString::fromUtf8(editor.readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("libonnxruntime"))) << errors.toStdString();
    editor.kill();
    editor.waitForFinished(10000);
}

}  // namespace
}  // namespace vexlora
