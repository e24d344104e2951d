// A signal that stops vexlora-batch during a write: SIGINT lets the write finish (the picture in
// progress is completed), SIGTERM and SIGHUP abandon it and leave no temporary file. Each runs in
// a child process of its own, since the handlers stay for the life of the process.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "batch/interrupt.h"
#include "core/file_write.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <cstdlib>
#include <cstring>
#endif

namespace vexlora::batch {
namespace {

#ifdef Q_OS_UNIX
const QByteArray BYTES(64 * 1024, 'x');

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// In the child: a write, the signal between two of its blocks, then the rest of the write.
// Exits with the run's status for the signal when the folder holds what it should, else 1.
[[noreturn]] void write_signalled(int signal_number, bool completes) {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.png");
    catch_interrupts();
    bool published = false;
    try {
        PendingFile pending(target);
        pending.write(BYTES);
        std::raise(signal_number);
        pending.write(BYTES);
        published = pending.publish_new(target);
    } catch (const WriteAbandoned&) {
    }
    const QStringList expected = completes ? QStringList{"out.png"} : QStringList{};
    const bool as_expected =
        interrupt_requested() && published == completes && entries(dir.path()) == expected;
    std::_Exit(as_expected ? interrupted_exit_status() : 1);
}

TEST(InterruptDeathTest, ASignalDuringAWriteFinishesOrAbandonsItLeavingNoTemporaryFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int signal_number;
        bool completes;
    };
    const Case cases[] = {{SIGINT, true}, {SIGTERM, false}, {SIGHUP, false}};
    for (const Case& c : cases) {
        EXPECT_EXIT(write_signalled(c.signal_number, c.completes),
                    ::testing::ExitedWithCode(128 + c.signal_number), "")
            << strsignal(c.signal_number);
    }
}
#endif

}  // namespace
}  // namespace vexlora::batch
