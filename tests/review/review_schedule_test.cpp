/*
 * Drives run_review_schedule through a ReviewFixture's environment and checks two things: when the
 * review dialog callback runs, and what the settings file holds afterwards. A table of cases sets
 * today as an offset from test::DAY_0 and gives an optional starting file. The callback counts
 * showings and returns the case's answer. Other tests close the window every day for 200 days,
 * feed files that cannot be used, and block the settings path. Whenever the file cannot be used,
 * they expect no prompt and the same bytes on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "review/review_schedule.h"
#include "support/review_fixture.h"

namespace vexlora {
namespace {

using test::ReviewFixture;

// One table row: the starting file, the day the window closes, the user's answer, and what the
// schedule must have done by then.
struct ScheduleCase {
    const char* name;
    const char* file;  // nullptr: no settings file yet
    int day;           // today, in days after 2025-03-01
    bool accept;       // the user's answer if the dialog shows
    // True means the dialog callback must have run exactly once on this close; false means it must
    // not have run.
    bool shown;
    const char* expected;  // the file afterwards; nullptr: untouched
};

// Input files end in a line break, which a rewrite drops: "untouched" really means unwritten.
const ScheduleCase SCHEDULE[] = {
    {"first close ever", nullptr, 0, false, true,
     R"({"last_prompt": "2025-03-01", "first_prompt_date": "2025-03-01", "rate_clicks": 0})"},
    {"first close ever, accepted", nullptr, 0, true, true,
     R"({"last_prompt": "2025-03-01", "first_prompt_date": "2025-03-01", "rate_clicks": 1})"},
    {"same day again",
     R"({"last_prompt": "2025-03-01", "first_prompt_date": "2025-03-01", "rate_clicks": 0})", 0,
     true, false, nullptr},
    {"29 days after the last showing",
     R"({"last_prompt": "2025-03-01", "first_prompt_date": "2025-03-01", "rate_clicks": 0})", 29,
     true, false, nullptr},
    {"30 days after the last showing, rejected",
     R"({"last_prompt": "2025-03-01", "first_prompt_date": "2025-03-01", "rate_clicks": 0})", 30,
     false, true,
     R"({"last_prompt": "2025-03-31", "first_prompt_date": "2025-03-01", "rate_clicks": 0})"},
    {"day 150, accepted",
     R"({"last_prompt": "2025-06-29", "first_prompt_date": "2025-03-01", "rate_clicks": 2})", 150,
     true, true,
     R"({"last_prompt": "2025-07-29", "first_prompt_date": "2025-03-01", "rate_clicks": 3})"},
    {"day 180 only rewrites",
     R"({"last_prompt": "2025-07-29", "first_prompt_date": "2025-03-01", "rate_clicks": 3})", 180,
     true, false,
     R"({"last_prompt": "2025-07-29", "first_prompt_date": "2025-03-01", "rate_clicks": 3})"},
    {"day 180 whatever last_prompt says",
     R"({"last_prompt": null, "first_prompt_date": "2025-03-01", "rate_clicks": 0})", 180, true,
     false, R"({"last_prompt": null, "first_prompt_date": "2025-03-01", "rate_clicks": 0})"},
    {"day 179 with no showing yet",
     R"({"last_prompt": null, "first_prompt_date": "2025-03-01", "rate_clicks": 0})", 179, false,
     true, R"({"last_prompt": "2025-08-27", "first_prompt_date": "2025-03-01", "rate_clicks": 0})"},
    {"first_prompt_date null, last prompt 10 days old",
     R"({"last_prompt": "2025-02-19", "first_prompt_date": null, "rate_clicks": 0})", 0, true,
     false, nullptr},
    {"keys missing, accepted", R"({})", 0, true, true,
     R"({"first_prompt_date": "2025-03-01", "rate_clicks": 1, "last_prompt": "2025-03-01"})"},
    {"keys null, rejected", R"({"last_prompt": null, "first_prompt_date": null})", 0, false, true,
     R"({"last_prompt": "2025-03-01", "first_prompt_date": "2025-03-01"})"},
    {"empty date strings count as none",
     R"({"last_prompt": "", "first_prompt_date": "", "rate_clicks": 5})", 0, true, true,
     R"({"last_prompt": "2025-03-01", "first_prompt_date": "2025-03-01", "rate_clicks": 6})"},
};

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, ShowsAndWritesAsDue) {
    const ScheduleCase& c = GetParam();
    SCOPED_TRACE(c.name);
    ReviewFixture f;
    if (c.file) {
        // The trailing line break lets the check tell a rewrite with identical content apart from
        // a file that was never written.
        f.write(QByteArray(c.file) + '\n');
    }
    // With DAY_0 at 2025-03-01, day 30 gives 2025-03-31, which is the last_prompt the "30 days"
    // row expects.
    f.today = test::DAY_0.addDays(c.day);
    int shown = 0;

    // shown counts the calls, so a schedule that asked twice on one close would fail the check
    // below.
    run_review_schedule(f.environment(), [&] {
        ++shown;
        return c.accept;
    });

    EXPECT_EQ(shown, c.shown ? 1 : 0);
    // For an untouched case, the file must still equal the input byte for byte, including the line
    // break added above.
    const QByteArray expected = c.expected ? QByteArray(c.expected) : QByteArray(c.file) + '\n';
    EXPECT_EQ(f.read().value_or("missing"), expected);
}

INSTANTIATE_TEST_SUITE_P(Days, Schedule, ::testing::ValuesIn(SCHEDULE));

// Closing once a day, showings come 30 days apart from day 0. They stop from day 180 after
// first_prompt_date on, so days 180 to 199 show nothing.
TEST(ScheduleOverTime, ClosingEveryDayShowsSixTimes) {
    ReviewFixture f;
    std::vector<int> days;
    for (int day = 0; day < 200; ++day) {
        f.today = test::DAY_0.addDays(day);
        run_review_schedule(f.environment(), [&] {
            days.push_back(day);
            return true;
        });
    }
    EXPECT_EQ(days, (std::vector<int>{0, 30, 60, 90, 120, 150}));
    // Each of the six showings was accepted, and each added one to the count.
    EXPECT_EQ(load_settings(f.dir())["rate_clicks"], 6);
}

// A file the program cannot make sense of is the user's: no prompt, not a byte changed.
const char* const UNUSABLE[] = {
    "",
    "not json",
    R"({"last_prompt": null,)",
    "[1, 2]",
    R"("text")",
    "{\"x\": \"\xff\"}",
    R"({"last_prompt": 5})",
    R"({"last_prompt": "2025-13-01"})",
    R"({"last_prompt": "2025-3-1"})",
    R"({"first_prompt_date": "1 March 2025"})",
    R"({"first_prompt_date": ["2025-03-01"]})",
    R"({"rate_clicks": 1.5})",
    R"({"rate_clicks": "3"})",
    R"({"rate_clicks": true})",
    R"({"rate_clicks": null})",
};

class Unusable : public ::testing::TestWithParam<const char*> {};

TEST_P(Unusable, IsLeftAloneAndSkipsThePrompt) {
    ReviewFixture f;
    // Written without a line break, so the comparison below checks exactly the bytes the test put
    // there.
    const QByteArray content(GetParam());
    f.write(content);
    int shown = 0;

    // The comma expression counts a showing and then accepts it, so any showing would also have
    // changed the file.
    run_review_schedule(f.environment(), [&] { return ++shown, true; });

    EXPECT_EQ(shown, 0);
    EXPECT_EQ(f.read().value_or("missing"), content);
}

INSTANTIATE_TEST_SUITE_P(Files, Unusable, ::testing::ValuesIn(UNUSABLE));

TEST(ScheduleFailures, UnreadableFileSkipsThePrompt) {
    ReviewFixture f;
    // Calling mkpath on the file's own path turns settings.json into a directory.
    ASSERT_TRUE(QDir().mkpath(f.file()));  // settings.json is a folder: it cannot be read
    int shown = 0;

    run_review_schedule(f.environment(), [&] { return ++shown, true; });

    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(QFileInfo(f.file()).isDir());
}

TEST(ScheduleFailures, FolderThatCannotBeWrittenSkipsThePrompt) {
    ReviewFixture f;
    // A plain file takes the place of the folder, so the settings folder cannot be created while
    // it exists. Afterwards it must still be a plain file.
    QFile blocker(f.temp.path() + QStringLiteral("/Local"));  // a file where the folder goes
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    int shown = 0;

    // Nothing could remember a showing, so asking would come back at every close.
    for (int close = 0; close < 2; ++close) {
        // The user declines, and the close runs twice; with no record of the first close, a prompt
        // would come back on the second.
        run_review_schedule(f.environment(), [&] { return ++shown, false; });
    }

    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

// Builds an object whose "deep" value is N nested empty arrays. For example, nested_arrays(2)
// gives {"rate_clicks": 0, "deep": [[]]}, which is three levels counting the object.
QByteArray nested_arrays(int levels_inside_the_object) {
    return "{\"rate_clicks\": 0, \"deep\": " + QByteArray(levels_inside_the_object, '[') +
           QByteArray(levels_inside_the_object, ']') + "}";
}

// The rewrite at close walks the object level by level: a file nested too deeply for that is
// unusable, left as it is, and the window still closes.
TEST(ScheduleFailures, DeeplyNestedFileIsLeftAloneAndSkipsThePrompt) {
    struct Case {
        int levels;  // counting the outermost object
        bool usable;
    };
    // 64 levels is the deepest file accepted and 65 is one over; 100000 checks that a far deeper
    // file is refused as well.
    const Case cases[] = {{64, true}, {65, false}, {100000, false}};
    for (const Case& c : cases) {
        ReviewFixture f;
        // One level is taken off because the outermost object counts as a level in c.levels.
        const QByteArray content = nested_arrays(c.levels - 1) + '\n';
        f.write(content);
        int shown = 0;

        // Declining means a usable file changes only in its dates.
        run_review_schedule(f.environment(), [&] { return ++shown, false; });

        EXPECT_EQ(shown, c.usable ? 1 : 0) << c.levels;
        if (c.usable) {
            // At the accepted depth, the rewritten "deep" value must equal the parsed original, so
            // the nesting survives the rewrite whole.
            const Settings written = load_settings(f.dir());
            EXPECT_EQ(written["deep"],
                      Settings::parse(nested_arrays(c.levels - 1).toStdString())["deep"]);
        } else {
            EXPECT_EQ(f.read().value_or("missing"), content) << c.levels;
        }
    }
}

}  // namespace
}  // namespace vexlora
