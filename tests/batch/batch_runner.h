#pragma once
// Runs the real vexlora-batch and collects what a script would see.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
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

}  // namespace vexlora::test
