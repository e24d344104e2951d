/*
 * Builds a one-line progress report for a folder run and rewrites it in place on a stream.
 * clock_text and progress_line format the elapsed time and an estimate of the time left.
 * ProgressLine keeps a clock started when it is constructed and the length of the last line it
 * wrote, so show can pad over a longer earlier line and clear can blank it before other output.
 * Constructed disabled, show and clear write nothing.
 */
#include "batch/progress.h"

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vexlora::batch {

// Milliseconds are cut to whole seconds. Under an hour the minutes are unpadded and the seconds
// padded: 125000 ms gives "2:05", and 3725000 ms gives "1:02:05".
QString clock_text(qint64 ms) {
    const qint64 seconds = ms / 1000;
    const auto two_digits = [](qint64 value) {
        return QString::number(value).rightJustified(2, '0');
    };
    if (seconds < 3600) {
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(two_digits(seconds % 60));
    }
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(two_digits(seconds / 60 % 60), two_digits(seconds % 60));
}

namespace {

// A line wider than the terminal would wrap, and the carriage return would then leave its first
// part behind: long names lose their middle.
constexpr int LONGEST_NAME = 40;

QString shortened(const QString& name) {
    if (name.size() <= LONGEST_NAME) {
        return name;
    }
    const int keep = LONGEST_NAME - 3;
    // Keeps 37 characters, 18 from the start and 19 from the end, so with the dots a shortened
    // name is exactly 40 long.
    return name.left(keep / 2) + QStringLiteral("...") + name.right(keep - keep / 2);
}

}  // namespace

QString progress_line(int position, int total, const QString& name, qint64 elapsed_ms) {
    QString line = QStringLiteral("[%1/%2] %3  %4 elapsed")
                       .arg(position)
                       .arg(total)
                       .arg(shortened(name), clock_text(elapsed_ms));
    // position is 1-based, so the pictures finished are one fewer; the first picture gets no
    // estimate.
    const int done = position - 1;
    if (done > 0) {
        // The average time per finished picture times the pictures not finished, the current one
        // included. Position 11 of 100 after 50000 ms gives done 10 and 50000*90/10 = 450000 ms,
        // shown as "7:30 left".
        const qint64 left = elapsed_ms * (total - done) / done;
        line += QStringLiteral(", %1 left").arg(clock_text(left));
    }
    return line;
}

bool standard_error_is_terminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

ProgressLine::ProgressLine(QTextStream& stream, bool enabled) : stream_(stream), enabled_(enabled) {
    clock_.start();
}

void ProgressLine::show(int position, int total, const QString& name) {
    if (!enabled_) {
        return;
    }
    const QString line = progress_line(position, total, name, clock_.elapsed());
    // Spaces over the rest of a longer previous line: no terminal control codes needed.
    stream_ << '\r' << line.leftJustified(shown_length_);
    stream_.flush();
    // Remembered so the next show pads to this width and clear knows how many columns to blank.
    shown_length_ = static_cast<int>(line.size());
}

void ProgressLine::clear() {
    if (!enabled_ || shown_length_ == 0) {
        return;
    }
    // Returns to column one, overwrites the line with spaces and returns again, so the next text
    // starts at column one.
    stream_ << '\r' << QString(shown_length_, ' ') << '\r';
    stream_.flush();
    shown_length_ = 0;
}

}  // namespace vexlora::batch
