/*
 * Tests the batch tool's progress reporting. `clock_text` turns milliseconds into m:ss, switching
 * to h:mm:ss from one hour and letting the hours grow past two digits. `progress_line` builds
 * "[n/total] name  elapsed[, left]" from the pictures already done, shortening long names.
 * `ProgressLine` writes each update after a carriage return into a `QTextStream`, so updates
 * overwrite one another on a terminal, and it writes nothing at all when built disabled.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QTextStream>

#include "batch/progress.h"

namespace vexlora::batch {
namespace {

TEST(Progress, ClockText) {
    // Seconds are cut off, not rounded: 41'999 ms shows 0:41. 3'729'000 ms is 3729 s, which is 1
    // h, 2 min and 9 s, shown as 1:02:09.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0:00"},
        {41'999, "0:41"},
        {298'000, "4:58"},
        {3'599'000, "59:59"},
        {3'600'000, "1:00:00"},
        {3'729'000, "1:02:09"},
        {360'000'000, "100:00:00"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(clock_text(ms), QString::fromLatin1(text)) << ms;
    }
}

TEST(Progress, LineEstimatesTheTimeLeftFromThePicturesDone) {
    // Picture 1 has no picture done before it, so there is no pace to go by and no "left" part.
    // For picture 37, 264 × 41'000 / 36 ≈ 300'667 ms, which shows as 5:00.
    EXPECT_EQ(progress_line(1, 300, "IMG_0001.jpg", 400), "[1/300] IMG_0001.jpg  0:00 elapsed");
    // 36 done in 41 s: 264 left at the same pace.
    EXPECT_EQ(progress_line(37, 300, "IMG_0412.jpg", 41'000),
              "[37/300] IMG_0412.jpg  0:41 elapsed, 5:00 left");
    // The 64-character name comes out as 40 characters: 18 of the a's, "...", the last 15 b's, and
    // the extension kept whole. At 2/2 after 1 s, one picture took 1 s, so the one left is
    // estimated at 0:01.
    const QString long_name = QString(30, 'a') + QString(30, 'b') + ".jpg";
    EXPECT_EQ(
        progress_line(2, 2, long_name, 1000),
        "[2/2] " + QString(18, 'a') + "..." + QString(15, 'b') + ".jpg  0:01 elapsed, 0:01 left");
}

TEST(Progress, ClearsItsLineAndWritesNothingWhenDisabled) {
    QString text;
    QTextStream stream(&text);
    // The stream writes into `text`, so every character the line emits, including carriage returns
    // and padding, can be inspected.
    ProgressLine shown(stream, true);
    shown.show(1, 2, "a-much-longer-file-name.jpg");
    shown.show(2, 2, "b.jpg");
    shown.clear();
    // Five parts: what precedes the first carriage return, the two updates, the blanking written
    // by clear, and what follows the last carriage return.
    const QStringList parts = text.split('\r');
    ASSERT_EQ(parts.size(), 5);
    EXPECT_TRUE(parts[1].startsWith("[1/2] a-much-longer-file-name.jpg"));
    EXPECT_EQ(parts[2].size(), parts[1].size());  // the shorter line covers the longer one
    EXPECT_EQ(parts[3].trimmed(), "");
    QString nothing;
    QTextStream quiet(&nothing);
    // Disabled: neither show nor clear may write even a carriage return.
    ProgressLine hidden(quiet, false);
    hidden.show(1, 1, "a.jpg");
    hidden.clear();
    EXPECT_TRUE(nothing.isEmpty());
}

}  // namespace
}  // namespace vexlora::batch
