#pragma once
// Runs the real vexlora-batch and collects what a script would see.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

namespace vexlora::test {

struct BatchRun {
    int exit_code;
    QString errors;  // standard error
};

inline BatchRun run_batch(
    const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VEXLORA_BIN_DIR "/vexlora-batch"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return BatchRun{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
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
inline QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace vexlora::test
