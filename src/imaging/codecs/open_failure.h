#pragma once
// How a picture that could not be read is reported, by the editor's message box and the batch
// tool's failure lines alike: "Could not open image:\n{reason}".

#include <QString>

namespace vexlora {

inline QString open_failure_heading() {
    return QStringLiteral("Could not open image");
}

inline QString open_failure_message(const QString& reason) {
    return open_failure_heading() + QStringLiteral(":\n") + reason;
}

}  // namespace vexlora
