#pragma once
// Waiting on a program a test started, bounded: a child that hangs fails its test and is killed,
// never left running or waited on for ever.

#include <QProcess>

namespace vexlora::test {

// Whether `process` ended by itself within `msecs` (also when it had ended before this call).
// One still running then is killed and reaped.
inline bool finished_within(QProcess& process, int msecs) {
    if (process.waitForFinished(msecs)) {
        return true;
    }
    if (process.state() == QProcess::NotRunning) {
        return process.error() != QProcess::FailedToStart;
    }
    process.kill();
    process.waitForFinished(30000);
    return false;
}

}  // namespace vexlora::test
