/*
 * Checks the numbered Save naming, in which a folder's listing decides the next free
 * `<stem>_edited_<n>.png` name for a source stem, and write_numbered_copy writes bytes under that
 * name without replacing any existing file. The table test gives next_numbered_save_name a plain
 * list of names, so its matching rules are pinned without touching the disk. The later tests use a
 * temporary folder to check the writes themselves and how a failed write is reported.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/numbered_save.h"

namespace vexlora {
namespace {

// One row of the table: the source file name, the folder's names, how names are compared, and the
// expected proposal. A null proposal means the call must throw because the number found is too
// large.
struct NumberingCase {
    const char* source;
    QStringList folder;
    Qt::CaseSensitivity sensitivity;
    const char* expected;
};

TEST(NumberedSave, NextNameFollowsTheFolderContents) {
    const auto S = Qt::CaseSensitive;
    const auto I = Qt::CaseInsensitive;
    // Per the rows, only `.png` names with exactly the stem count, and only when a plain decimal
    // follows `_edited_`. Leading zeros read as their value, so 007 gives 8. Wildcard-like
    // characters in the stem match only themselves, so axxb1 does not count for a*b?.
    const std::vector<NumberingCase> cases = {
        {"photo.jpg", {"photo.jpg"}, S, "photo_edited_1.png"},
        {"photo.jpg",
         {"photo.jpg", "photo_edited_1.png", "photo_edited_7.png"},
         S,
         "photo_edited_8.png"},
        {"photo.jpg", {"photo_edited_007.png"}, S, "photo_edited_8.png"},
        {"photo.jpg", {"photo_edited_3.jpg", "photo_edited_5.png.bak"}, S, "photo_edited_1.png"},
        {"photo.jpg", {"photo_edited_3_edited_9.png"}, S, "photo_edited_10.png"},
        {"photo.jpg", {"photo_edited_4.PNG", "PHOTO_EDITED_6.png"}, S, "photo_edited_1.png"},
        {"photo.jpg", {"photo_edited_4.PNG", "PHOTO_EDITED_6.png"}, I, "photo_edited_7.png"},
        {"photo.jpg",
         {"photo_edited_.png", "photo_edited_x.png", "photo_edited_-2.png"},
         S,
         "photo_edited_1.png"},
        {"photo.jpg",
         {"photo_edited_ 5.png", "photo_edited_5 .png", "photo_edited_٣.png"},
         S,
         "photo_edited_1.png"},
        {"photo.jpg", {"photos_edited_9.png", "my photo_edited_9.png"}, S, "photo_edited_1.png"},
        {"photo_edited_2.png",
         {"photo_edited_2.png", "photo_edited_5.png"},
         S,
         "photo_edited_2_edited_1.png"},
        {"photo [1].jpg",
         {"photo [1]_edited_2.png", "photo 1_edited_8.png", "photo [2]_edited_9.png"},
         S,
         "photo [1]_edited_3.png"},
        {"a*b?.png", {"axxb1_edited_4.png", "a*b?_edited_1.png"}, S, "a*b?_edited_2.png"},
        {"photo.tar.gz", {"photo.tar_edited_2.png"}, S, "photo.tar_edited_3.png"},
        {"photo.jpg", {"photo_edited_99999999999999999999999999999.png"}, S, nullptr},
    };
    // source_stem drops only the last suffix, so photo.tar.gz gives the stem photo.tar.
    for (const NumberingCase& c : cases) {
        const QString stem = source_stem(QString::fromUtf8(c.source));
        if (!c.expected) {
            EXPECT_THROW(next_numbered_save_name(c.folder, stem, c.sensitivity),
                         std::runtime_error);
            continue;
        }
        EXPECT_EQ(next_numbered_save_name(c.folder, stem, c.sensitivity),
                  QString::fromUtf8(c.expected))
            << c.source << " in " << c.folder.join(", ").toStdString();
    }
}

TEST(NumberedSave, WritesTheNextFreeNameWithoutReplacing) {
    QTemporaryDir dir;
    QFile(dir.filePath("photo_edited_2.png")).open(QIODevice::WriteOnly);
    const QString source = dir.filePath("photo.jpg");
    // The existing number 2 makes the first write take 3. The second call then finds that new file
    // and takes 4.
    EXPECT_EQ(write_numbered_copy(source, "one"), dir.filePath("photo_edited_3.png"));
    EXPECT_EQ(write_numbered_copy(source, "two"), dir.filePath("photo_edited_4.png"));
    // The folder should end with three files: the existing one and the two writes. photo.jpg
    // itself is never created, so a leftover temporary file would make the count four.
    QFile first(dir.filePath("photo_edited_3.png"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("one"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(NumberedSave, UnwritableFolderReportsTheSystemReason) {
    QTemporaryDir dir;
    QFile(dir.filePath("plain_file")).open(QIODevice::WriteOnly);
    // A folder that is really a regular file: even root cannot write into it.
    const QString source = dir.filePath("plain_file/photo.jpg");
    // A failed write is reported by throwing std::runtime_error, and its message must not be
    // empty.
    try {
        write_numbered_copy(source, "data");
        FAIL() << "the save should fail";
    } catch (const std::runtime_error& error) {
        EXPECT_FALSE(QString::fromUtf8(error.what()).isEmpty());
    }
}

}  // namespace
}  // namespace vexlora
