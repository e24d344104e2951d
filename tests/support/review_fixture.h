#pragma once
// A settings folder in a temporary directory and a calendar the test moves by hand.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "review/settings_store.h"

namespace vexlora::test {

inline const QDate DAY_0(2025, 3, 1);

struct ReviewFixture {
    QTemporaryDir temp;
    QDate today = DAY_0;

    // Nested below the temporary folder, so the test sees it being created.
    QString dir() const { return temp.path() + QStringLiteral("/Local/Vexlora"); }
    QString file() const { return dir() + QStringLiteral("/settings.json"); }
    ReviewEnvironment environment() {
        return {dir(), [this] { return today; }};
    }

    void write(const QByteArray& bytes) const {
        QDir().mkpath(dir());
        QFile out(file());
        if (out.open(QIODevice::WriteOnly)) {
            out.write(bytes);
        }
    }
    // Nothing when the file does not exist.
    std::optional<QByteArray> read() const {
        QFile in(file());
        if (!in.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return in.readAll();
    }
};

}  // namespace vexlora::test
