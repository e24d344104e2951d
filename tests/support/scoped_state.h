#pragma once
// Process-wide state a test changes, restored when the scope ends, even when an assertion
// fails half-way or an exception leaves the test.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace vexlora::test {

// Sets the environment variable to `value`, or unsets it when there is none.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::optional<QByteArray>& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) {
            previous_ = qgetenv(name);
        }
        set(value);
    }
    ~ScopedEnvironment() { set(previous_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name_, *value);
        } else {
            qunsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

}  // namespace vexlora::test
