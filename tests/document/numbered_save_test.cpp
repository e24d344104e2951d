/*
 * Tests the numbered "save a copy" path and the file writers beside it. next_numbered_save_name
 * picks the next "<stem>_edited_<n>.png" from a folder listing, and write_numbered_copy writes the
 * next free name next to the source without replacing an existing file. A failed write must
 * surface as std::runtime_error whose message names the file and gives the system's reason, with
 * nothing half-written left in the folder. On Unix, a file size limit and the umask are varied to
 * check truncated writes and the permissions of new files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "core/file_names.h"
#include "core/file_write.h"
#include "document/numbered_save.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>

#include "support/file_size_limit.h"
#endif

namespace vexlora {
namespace {

// One row of the naming table; expected is null where no next number can be formed, so a throw is
// expected instead.
struct NumberingCase {
    const char* source;
    QStringList folder;
    Qt::CaseSensitivity sensitivity;
    const char* expected;
};

TEST(NumberedSave, NextNameFollowsTheFolderContents) {
    const auto S = Qt::CaseSensitive;
    const auto I = Qt::CaseInsensitive;
    // By the rows: leading zeros are read as a number (007 gives 8), other extensions and suffixes
    // are ignored, the stem is matched literally so brackets, "*" and "?" are no patterns, the
    // case rule decides whether ".PNG" or an upper-case stem counts, and a number too large to
    // count throws.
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
    for (const NumberingCase& c : cases) {
        // The stem drops only the last extension, so "photo.tar.gz" numbers after "photo.tar".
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

// The existing _edited_2 makes the first write take 3; that file then exists, so the second takes
// 4.
TEST(NumberedSave, WritesTheNextFreeNameWithoutReplacing) {
    QTemporaryDir dir;
    // The temporary QFile closes at the end of the statement, leaving an empty file that only
    // occupies the name.
    QFile(dir.filePath("photo_edited_2.png")).open(QIODevice::WriteOnly);
    const QString source = dir.filePath("photo.jpg");
    EXPECT_EQ(write_numbered_copy(source, "one"), dir.filePath("photo_edited_3.png"));
    EXPECT_EQ(write_numbered_copy(source, "two"), dir.filePath("photo_edited_4.png"));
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
    try {
        write_numbered_copy(source, "data");
        FAIL() << "the save should fail";
    } catch (const std::runtime_error& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_FALSE(message.isEmpty());
        // The file it was making, and why it could not.
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(dir.filePath("plain_file"))))
            << message.toStdString();
        // The message must carry a real system reason, not a generic placeholder.
        EXPECT_FALSE(message.contains("Unknown error")) << message.toStdString();
    }
}

TEST(NumberedSave, TheHighestCountableNumberIsRefusedNotWrappedAround) {
    QTemporaryDir dir;
    // 9223372036854775807 is the largest signed 64-bit value, so no next number exists; the save
    // must throw, and the listing proves nothing new was created.
    QFile(dir.filePath("photo_edited_9223372036854775807.png")).open(QIODevice::WriteOnly);
    EXPECT_THROW(write_numbered_copy(dir.filePath("photo.jpg"), "data"), std::runtime_error);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"photo_edited_9223372036854775807.png"});
}

TEST(WriteErrors, AFullDiskSaysSoAndNamesTheFile) {
    QFile full(QStringLiteral("/dev/full"));
    // /dev/full opens for writing but fails every write for lack of space; systems without it skip
    // the test.
    if (!full.exists() || !full.open(QIODevice::WriteOnly)) {
        GTEST_SKIP() << "no /dev/full here";
    }
    try {
        write_and_sync(full, full.fileName(), QByteArray(100000, 'x'));
        FAIL() << "writing to /dev/full should fail";
    } catch (const std::runtime_error& error) {
        // The message is the path, a colon and the system's text for the error.
        EXPECT_EQ(std::string(error.what()), "/dev/full: No space left on device");
    }
}

#ifdef Q_OS_UNIX
// Both sizes matter: a large write goes straight to the file, a small one stays in Qt's buffer
// until the end, where a short write used to pass for success and leave a truncated file.
TEST(WriteErrors, WritersGiveTheSystemsReasonAndNameTheFile) {
    for (const int size : {10000, 200000}) {
        QTemporaryDir dir;
        const QByteArray bytes(size, 'x');
        const std::vector<std::pair<QString, std::function<void()>>> writers = {
            {dir.filePath("photo_edited_1.png"),
             [&] { write_numbered_copy(dir.filePath("photo.jpg"), bytes); }},
            {dir.filePath("photo_exported.png"),
             [&] { write_file_atomically(dir.filePath("photo_exported.png"), bytes); }},
        };
        for (const auto& [path, write] : writers) {
            std::string message;
            {
                // The braces keep the 4096-byte limit around the write alone, so the checks after
                // it run without the limit.
                test::FileSizeLimit limit(4096);
                try {
                    write();
                } catch (const std::runtime_error& error) {
                    message = error.what();
                }
            }
            // Writing past the limit fails with the system's "File too large", named by the final
            // path, not a temporary.
            EXPECT_EQ(message, QDir::toNativeSeparators(path).toStdString() + ": File too large")
                << size;
            // The target must not exist at all, rather than exist truncated.
            EXPECT_FALSE(QFileInfo::exists(path)) << size;
        }
        // Nothing half-written is left behind either.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << size;
    }
}

// Saved copies get what any new file gets (read and write for all, less the umask), as the
// exports do, not the private mode of a temporary file.
TEST(NumberedSave, CopiesGetTheUsualPermissionsOfNewFiles) {
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{002}}) {
        QTemporaryDir dir;
        const mode_t previous = umask(mask);
        const QString copy = write_numbered_copy(dir.filePath("photo.jpg"), "data");
        const QString exported = dir.filePath("photo_exported.png");
        write_file_atomically(exported, "data");
        // The umask is restored before any ASSERT, since a failing ASSERT returns at once and
        // would leave the process with the test mask.
        umask(previous);

        struct stat copy_stat {};
        struct stat export_stat {};
        ASSERT_EQ(stat(copy.toLocal8Bit().constData(), &copy_stat), 0);
        ASSERT_EQ(stat(exported.toLocal8Bit().constData(), &export_stat), 0);
        // New files start from 0666 less the mask; with mask 027 that gives 0640.
        EXPECT_EQ(copy_stat.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(copy_stat.st_mode & 0777, export_stat.st_mode & 0777) << std::oct << mask;
        // No probe or temporary file is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}
#endif

}  // namespace
}  // namespace vexlora
