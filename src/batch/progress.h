#pragma once
// The folder form's progress line on a terminal: "[37/300] IMG_0412.jpg  0:41 elapsed, 4:58 left",
// rewritten in place. Nothing is written when standard error is not a terminal.

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <optional>

namespace vexlora::batch {

// "0:41", "12:05", "1:02:09".
QString clock_text(qint64 ms);

// The line for the picture at `position` (1-based) of `total`, a name longer than 40 characters
// shortened in its middle; the time left is estimated from the pictures finished so far and left
// out before the first is done.
QString progress_line(int position, int total, const QString& name, qint64 elapsed_ms);

bool standard_error_is_terminal();

class ProgressLine {
  public:
    ProgressLine(QTextStream& stream, bool enabled);

    void show(int position, int total, const QString& name);
    // Removes the line, so a message can be written in its place.
    void clear();

  private:
    QTextStream& stream_;
    bool enabled_;
    int shown_length_ = 0;
    QElapsedTimer clock_;
};

}  // namespace vexlora::batch
