#pragma once
// A process's peak resident memory (VmHWM), from /proc on Linux; 0 where it cannot be read.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vexlora::bench {

// The process `pid`, or this one when pid is 0.
inline double high_water_mb(qint64 pid = 0) {
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status")
                          : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

}  // namespace vexlora::bench
