#pragma once
// What a tool's tab and its batch step both say about one action, written once in the tool's
// header: the control's text, the operation named while it runs, the failure message's heading.

#include <QImage>
#include <QString>

namespace vexlora {

struct ActionTexts {
    const char* label;            // the button's or slider's text
    const char* busy_text;        // the progress dialog's operation; empty where none runs
    const char* failure_heading;  // e.g. "Auto Enhance failed"

    QString text() const { return QString::fromUtf8(label); }
    QString busy() const { return QString::fromUtf8(busy_text); }
    QString failure() const { return QString::fromUtf8(failure_heading); }
};

// An action with its computation, for the tools whose computation takes only the picture.
struct ToolAction {
    ActionTexts texts;
    QImage (*compute)(const QImage& image);
};

}  // namespace vexlora
