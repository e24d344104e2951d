#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include "review/review_schedule.h"
#include "review/settings_store.h"
#include "review_fixture.h"

#ifdef Q_OS_UNIX
#include "support/file_size_limit.h"
#include "support/scoped_state.h"
#endif

namespace vexlora {
namespace {

using test::ReviewFixture;

TEST(SettingsStore, MissingFileCreatesFolderAndDefaultFile) {
    ReviewFixture f;
    ASSERT_FALSE(QDir(f.dir()).exists());

    const Settings settings = load_settings(f.dir());

    EXPECT_EQ(settings, default_settings());
    EXPECT_EQ(f.read().value_or("missing"),
              QByteArray(R"({"last_prompt": null, "first_prompt_date": null, "rate_clicks": 0})"));
}

TEST(SettingsStore, RewriteKeepsOrderUnknownKeysAndEscapesNonAscii) {
    ReviewFixture f;
    f.write(QByteArray(R"({"theme": "café ☕ 😀", "last_prompt": null,
  "nested": {"list": [1, -2, 2.5, 0.1, 1.0, 1e-07, 1e20, true, false, null,
                      {"deep": "\"q\" \\ / \n\t\u0001"}], "empty": {}, "none": []},
  "first_prompt_date": null, "rate_clicks": 7, "big": 18446744073709551615,
  "already": "\u00e9", "del": "\u007f"}
)"));

    run_review_schedule(f.environment(), [] { return false; });

    const QByteArray expected(
        R"({"theme": "caf\u00e9 \u2615 \ud83d\ude00", "last_prompt": "2025-03-01", )"
        R"("nested": {"list": [1, -2, 2.5, 0.1, 1.0, 1e-07, 1e+20, true, false, null, )"
        R"({"deep": "\"q\" \\ / \n\t\u0001"}], "empty": {}, "none": []}, )"
        R"("first_prompt_date": "2025-03-01", "rate_clicks": 7, "big": 18446744073709551615, )"
        R"("already": "\u00e9", "del": "\u007f"})");
    const QByteArray written = f.read().value_or("missing");
    EXPECT_EQ(written, expected);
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
        test::FileSizeLimit limit(4096);
        saved = save_settings(f.dir(), settings);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(f.read().value_or("missing"), before);
    EXPECT_EQ(QDir(f.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
}
#endif

TEST(SettingsStore, FolderFollowsLocalAppDataElseTheUserDataFolder) {
    test::ScopedEnvironment local_app_data("LOCALAPPDATA", QByteArray("/somewhere/AppData/Local"));
    EXPECT_EQ(default_settings_dir(QStringLiteral("Vexlora")),
              QStringLiteral("/somewhere/AppData/Local/Vexlora"));
    local_app_data.set(std::nullopt);
    EXPECT_EQ(default_settings_dir(QStringLiteral("Vexlora")),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/Vexlora"));
}

TEST(SettingsStore, DatesUseFourTwoTwoDigits) {
    EXPECT_EQ(format_settings_date(QDate(2025, 3, 1)), QStringLiteral("2025-03-01"));
    EXPECT_EQ(parse_settings_date(QStringLiteral("2025-03-01")), QDate(2025, 3, 1));
    for (const char* bad : {"2025-3-1", "2025-02-30", "25-03-01", "2025-03-01 ", "yesterday"}) {
        EXPECT_FALSE(parse_settings_date(QString::fromLatin1(bad)).isValid()) << bad;
    }
}

}  // namespace
}  // namespace vexlora
