/*
 * Checks the settings store behind the review schedule. Loading creates a default file; rewrites
 * keep unknown content and write ASCII-only JSON; failed saves leave the old file whole; the
 * folder comes from LOCALAPPDATA or the platform's data folder. On Unix it also checks that only a
 * regular file of at most 1 MB, possibly reached through a link, is read or replaced. Each such
 * attempt runs under run_bounded, so a blocking or endless read fails the suite instead of hanging
 * it. Most cases go through run_review_schedule on a ReviewFixture and compare the entry before
 * and after.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include "review/review_schedule.h"
#include "review/settings_store.h"
#include "support/review_fixture.h"

#include "support/scoped_state.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "support/file_size_limit.h"
#endif

namespace vexlora {
namespace {

using test::ReviewFixture;

// Loading from a folder that does not exist yet creates the folder and writes the defaults: null
// dates, zero clicks and no trailing line break.
TEST(SettingsStore, MissingFileCreatesFolderAndDefaultFile) {
    ReviewFixture f;
    ASSERT_FALSE(QDir(f.dir()).exists());

    const Settings settings = load_settings(f.dir());

    EXPECT_EQ(settings, default_settings());
    EXPECT_EQ(f.read().value_or("missing"),
              QByteArray(R"({"last_prompt": null, "first_prompt_date": null, "rate_clicks": 0})"));
}

// Unknown keys, nested values and number spellings such as 1.0 and 18446744073709551615 survive
// the rewrite. Only 1e20 becomes 1e+20, and non-ASCII text is escaped, with the emoji written as a
// UTF-16 surrogate pair.
TEST(SettingsStore, RewriteKeepsOrderUnknownKeysAndEscapesNonAscii) {
    ReviewFixture f;
    f.write(QByteArray(R"({"theme": "café ☕ 😀", "last_prompt": null,
  "nested": {"list": [1, -2, 2.5, 0.1, 1.0, 1e-07, 1e20, true, false, null,
                      {"deep": "\"q\" \\ / \n\t\u0001"}], "empty": {}, "none": []},
  "first_prompt_date": null, "rate_clicks": 7, "big": 18446744073709551615,
  "already": "\u00e9", "del": "\u007f"}
)"));

    // Declining leaves rate_clicks at 7, while both null dates become today, 2025-03-01.
    run_review_schedule(f.environment(), [] { return false; });

    const QByteArray expected(
        R"({"theme": "caf\u00e9 \u2615 \ud83d\ude00", "last_prompt": "2025-03-01", )"
        R"("nested": {"list": [1, -2, 2.5, 0.1, 1.0, 1e-07, 1e+20, true, false, null, )"
        R"({"deep": "\"q\" \\ / \n\t\u0001"}], "empty": {}, "none": []}, )"
        R"("first_prompt_date": "2025-03-01", "rate_clicks": 7, "big": 18446744073709551615, )"
        R"("already": "\u00e9", "del": "\u007f"})");
    const QByteArray written = f.read().value_or("missing");
    EXPECT_EQ(written, expected);
    // Every byte written must be 7-bit ASCII.
    for (const char byte : written) {
        EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
    }
    // What was written reads back to the same object.
    EXPECT_EQ(serialize_settings(load_settings(f.dir())), expected.toStdString());
}

TEST(SettingsStore, SaveFailsQuietlyWhereTheFolderCannotExist) {
    ReviewFixture f;
    const QString blocker = f.temp.path() + QStringLiteral("/not_a_folder");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A plain file stands where the folder must go, so the save cannot create its folder and
    // returns false instead of throwing.
    EXPECT_FALSE(save_settings(blocker + QStringLiteral("/Vexlora"), default_settings()));
    // Loading says so, rather than handing back defaults nothing can keep.
    EXPECT_THROW(load_settings(blocker + QStringLiteral("/Vexlora")), SettingsError);
}

#ifdef Q_OS_UNIX
// A write cut short (a full disk) is a failed save that keeps the old file whole, not a
// truncated file reported as saved.
TEST(SettingsStore, AShortWriteFailsAndKeepsTheOldFile) {
    ReviewFixture f;
    const QByteArray before = R"({"last_prompt": null, "rate_clicks": 2})";
    f.write(before);
    Settings settings = default_settings();
    settings["notes"] = std::string(10000, 'n');
    bool saved = true;
    {
        // Caps the file size for this scope only, so the 10000-character notes value cannot be
        // written in full.
        test::FileSizeLimit limit(4096);
        saved = save_settings(f.dir(), settings);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(f.read().value_or("missing"), before);
    // Hidden files are listed too, so any partial file left by the failed save would show up here.
    EXPECT_EQ(QDir(f.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
}
#endif

TEST(SettingsStore, FolderFollowsLocalAppDataElseTheUserDataFolder) {
    test::ScopedEnvironment local_app_data("LOCALAPPDATA", QByteArray("/somewhere/AppData/Local"));
    EXPECT_EQ(default_settings_dir(QStringLiteral("Vexlora")),
              QStringLiteral("/somewhere/AppData/Local/Vexlora"));
    // Passing nullopt removes the variable, so the platform's data folder must be used.
    local_app_data.set(std::nullopt);
    EXPECT_EQ(default_settings_dir(QStringLiteral("Vexlora")),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/Vexlora"));
}

TEST(SettingsStore, DatesUseFourTwoTwoDigits) {
    EXPECT_EQ(format_settings_date(QDate(2025, 3, 1)), QStringLiteral("2025-03-01"));
    EXPECT_EQ(parse_settings_date(QStringLiteral("2025-03-01")), QDate(2025, 3, 1));
    // Each of these is rejected: one-digit parts, an impossible day, a two-digit year, a trailing
    // space and free text.
    for (const char* bad : {"2025-3-1", "2025-02-30", "25-03-01", "2025-03-01 ", "yesterday"}) {
        EXPECT_FALSE(parse_settings_date(QString::fromLatin1(bad)).isValid()) << bad;
    }
}

// LOCALAPPDATA counts only when it is an absolute path of this system; anything else would
// name a folder below the current directory.
TEST(SettingsStore, LocalAppDataMustBeAnAbsolutePathOfThisSystem) {
    // Relative, home-relative and empty values, and drive-letter values outside Windows, all fall
    // back to this folder.
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    struct Case {
        const char* value;
        QString expected_base;
    };
    // On Windows, the drive-letter value is accepted, with its backslashes turned into forward
    // slashes.
    const Case cases[] = {
        {"/somewhere/AppData/Local", "/somewhere/AppData/Local"},
#ifdef Q_OS_WIN
        {"C:\\users\\me\\AppData\\Local", "C:/users/me/AppData/Local"},
#else
        {"C:\\users\\me\\AppData\\Local", fallback},
#endif
        {"AppData/Local", fallback},
        {"./Local", fallback},
        {"~/Local", fallback},
        {"", fallback},
    };
    for (const Case& c : cases) {
        test::ScopedEnvironment local_app_data("LOCALAPPDATA", QByteArray(c.value));
        EXPECT_EQ(default_settings_dir(QStringLiteral("Vexlora")),
                  c.expected_base + QStringLiteral("/Vexlora"))
            << c.value;
    }
}

#ifdef Q_OS_UNIX
// Runs `call` on a thread of its own and ends the test program with a failure when it has not
// returned after a minute or the process has grown by more than 512 MB meanwhile: a read that
// blocks on a FIFO or grows without end must fail the suite, not hang it or exhaust memory.
void run_bounded(const char* what, const std::function<void()>& call) {
    // Reads the second field of /proc/self/statm (resident pages) and multiplies it by the page
    // size.
    const auto resident_bytes = [] {
        std::ifstream statm("/proc/self/statm");
        long long pages = 0;
        long long resident = 0;
        statm >> pages >> resident;
        return resident * ::sysconf(_SC_PAGESIZE);
    };
    const long long start_bytes = resident_bytes();
    const auto start = std::chrono::steady_clock::now();
    // Atomic because the worker sets it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        call();
        done = true;
    });
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool too_long = std::chrono::steady_clock::now() - start > std::chrono::minutes(1);
        const bool too_big = resident_bytes() - start_bytes > (512LL << 20);
        // done is checked again so that a call which finished during the last sleep is not
        // reported. std::_Exit ends the process at once, because the worker may be stuck in a read
        // and can be neither joined nor destroyed while running.
        if (!done && (too_long || too_big)) {
            std::cerr << what << (too_long ? " did not return" : " grew without bound") << '\n';
            std::_Exit(1);
        }
    }
    worker.join();
}

// Only a regular file of at most 1 MB is read, also through a link; anything else is unusable:
// left as it is, no prompt, and the close goes on.
TEST(SettingsStore, OnlyABoundedRegularFileIsRead) {
    const QByteArray usable = R"({"last_prompt": null, "rate_clicks": 1})";
    // Builds a JSON object of exactly size bytes by inserting p's between the empty quotes of an
    // 11-byte frame. For example, padded(12) gives {"pad": "p"}.
    const auto padded = [](qint64 size) {
        const QByteArray frame = R"({"pad": ""})";
        return QByteArray(frame).insert(9, QByteArray(size - frame.size(), 'p'));
    };
    struct Case {
        const char* what;
        std::function<void(const test::ReviewFixture& f)> make;
        bool usable;
    };
    // Only the file of exactly 1 MB and the link to a regular file are usable.
    const std::vector<Case> cases = {
        {"a FIFO",
         [](const test::ReviewFixture& f) {
             // A FIFO would block a plain open or read until a writer appears.
             ASSERT_EQ(::mkfifo(QFile::encodeName(f.file()).constData(), 0600), 0);
         },
         false},
        {"a link to /dev/zero",
         [](const test::ReviewFixture& f) { ASSERT_TRUE(QFile::link("/dev/zero", f.file())); },
         false},
        {"a 2 MB file", [&](const test::ReviewFixture& f) { f.write(padded(2 << 20)); }, false},
        {"a file one byte over 1 MB",
         [&](const test::ReviewFixture& f) { f.write(padded((1 << 20) + 1)); }, false},
        {"a file of exactly 1 MB", [&](const test::ReviewFixture& f) { f.write(padded(1 << 20)); },
         true},
        {"a link to a folder",
         [](const test::ReviewFixture& f) { ASSERT_TRUE(QFile::link(f.temp.path(), f.file())); },
         false},
        {"a dangling link",
         [](const test::ReviewFixture& f) {
             ASSERT_TRUE(QFile::link(f.temp.filePath("nowhere.json"), f.file()));
         },
         false},
        {"a link to a regular file",
         [&](const test::ReviewFixture& f) {
             // The link's target, next to the settings folder; reading through the link must find
             // this content.
             QFile kept(f.temp.filePath("dotfiles.json"));
             ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
             kept.write(usable);
             kept.close();
             ASSERT_TRUE(QFile::link(kept.fileName(), f.file()));
         },
         true},
    };
    for (const Case& c : cases) {
        test::ReviewFixture f;
        // The folder must exist before make can place an entry in it.
        QDir().mkpath(f.dir());
        c.make(f);
        // lstat describes the entry itself, so a link is compared as a link and not as its target;
        // the link's target path is compared too.
        const auto describe = [&f] {
            struct stat status {};
            ::lstat(QFile::encodeName(f.file()).constData(), &status);
            return std::make_pair(status.st_mode, QFileInfo(f.file()).symLinkTarget());
        };
        const auto before = describe();
        // QFileInfo follows links, so a link to a regular file reports the target's size; any
        // other entry gets -1.
        const qint64 size_before = QFileInfo(f.file()).isFile() ? QFileInfo(f.file()).size() : -1;
        int shown = 0;

        run_bounded(c.what,
                    [&] { run_review_schedule(f.environment(), [&] { return ++shown, false; }); });

        EXPECT_EQ(shown, c.usable ? 1 : 0) << c.what;
        EXPECT_EQ(describe(), before) << c.what << ": the entry stays what it was";
        // Only settings.json may remain: no temporary file may be left behind by a refused read or
        // save.
        EXPECT_EQ(QDir(f.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot),
                  QStringList{"settings.json"})
            << c.what;
        if (!c.usable) {
            EXPECT_EQ(QFileInfo(f.file()).isFile() ? QFileInfo(f.file()).size() : -1, size_before)
                << c.what;
            // A direct save must refuse the same entry and leave it as it was. It also runs under
            // run_bounded, because opening a FIFO for writing can block.
            bool saved = true;
            run_bounded(c.what, [&] { saved = save_settings(f.dir(), default_settings()); });
            EXPECT_FALSE(saved) << c.what;
            EXPECT_EQ(describe(), before) << c.what;
        } else {
            // The link is still a link to the same target, so this date reached the target file
            // through it.
            EXPECT_TRUE(f.read().value_or("").contains(R"("last_prompt": "2025-03-01")")) << c.what;
        }
    }
}
#endif

}  // namespace
}  // namespace vexlora
