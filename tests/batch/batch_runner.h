#pragma once
// Runs the real vexlora-batch and collects what a script would see.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <csignal>

#include "support/child_process.h"

namespace vexlora::test {

#ifdef Q_OS_UNIX
// Ctrl+C, timeout(1)'s SIGTERM and a closed terminal's SIGHUP: the tool ends itself, with the
// status a shell gives a process that signal ended (128 + its number).
struct StoppingSignal {
    int number;
    int exit_code;
};
inline constexpr StoppingSignal STOPPING_SIGNALS[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
#endif

struct BatchRun {
    int exit_code;
    QString errors;          // standard error
    QByteArray output = {};  // standard output
};

inline QString batch_program() {
    return QStringLiteral(VEXLORA_BIN_DIR "/vexlora-batch");
}

// A copy of the program, with the engine it opens from beside itself, in `folder` (made here):
// for a run by another user, who may not enter the build folder. Empty when it cannot be made.
inline QString copy_of_batch_program(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        return {};
    }
    for (const char* name : {"vexlora-batch", "libvexlora-batch-engine.so"}) {
        const QString from = QStringLiteral(VEXLORA_BIN_DIR "/") + QLatin1String(name);
        if (!QFile::copy(from, QDir(folder).filePath(QLatin1String(name)))) {
            return {};
        }
    }
    return QDir(folder).filePath(QStringLiteral("vexlora-batch"));
}

inline BatchRun run_batch(
    const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(batch_program(), arguments);
    EXPECT_TRUE(finished_within(process, 60000));
    return BatchRun{process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
                    process.readAllStandardOutput()};
}

// The same with `input` as the tool's standard input.
inline BatchRun run_batch_reading(const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    process.start(batch_program(), arguments);
    EXPECT_TRUE(process.waitForStarted(60000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(finished_within(process, 60000));
    return BatchRun{process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
                    process.readAllStandardOutput()};
}

// The lines of the tool's standard error that match `pattern`, in order: a library may write
// warnings of its own there, which a test must not count.
inline QStringList lines_matching(const QString& errors, const QRegularExpression& pattern) {
    QStringList lines;
    for (const QString& line : errors.split('\n')) {
        if (pattern.match(line).hasMatch()) {
            lines << line;
        }
    }
    return lines;
}

// A written file's bytes; empty when it cannot be read.
// What a running `process` writes to standard error until it has written `awaited`, it ends,
// or two minutes pass (a bound, so a run that never gets there fails instead of hanging).
inline QString standard_error_until(QProcess& process, const QString& awaited) {
    QString errors;
    QElapsedTimer waited;
    waited.start();
    while (!errors.contains(awaited) && process.state() != QProcess::NotRunning &&
           waited.elapsed() < 120000) {
        process.waitForReadyRead(100);
        errors += QString::fromUtf8(process.readAllStandardError());
    }
    return errors;
}

inline QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every name in `folder`, hidden ones included, in name order.
inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace vexlora::test
