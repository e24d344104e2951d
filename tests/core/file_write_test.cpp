// The shared writer owns the name it writes, never what a link there leads to, and never
// writes into the source picture, whatever path reaches it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "core/file_write.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexlora {
namespace {

// Three distinct contents, so a write that lands on the wrong file shows up as a mismatch.
const QByteArray SOURCE_BYTES = "the source picture";
const QByteArray OTHER_BYTES = "someone else's file";
const QByteArray NEW_BYTES = "the new file";

QByteArray read_all(const QString& path) {
    QFile file(path);
    // A failed open yields a marker instead of empty bytes, so a vanished file never compares
    // equal to expected contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void write_plain(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT_TRUE may only be used in a function returning void, which is why this helper returns
    // nothing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList temporary_files(const QString& folder) {
    // Temporary names start with a dot, so Hidden is needed; System also lists special entries
    // such as FIFOs and broken links.
    return QDir(folder).entryList({".vexlora-save-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// A folder with the source picture and another file, and what lies at the name to be written.
struct Folder {
    // Each case builds its own Folder, so the temporary folder and its two files are new for every
    // case and removed with it.
    QTemporaryDir temp;
    QString path(const QString& name) const { return temp.filePath(name); }
    QString source() const { return path("photo.png"); }
    QString other() const { return path("other.txt"); }
    Folder() {
        write_plain(source(), SOURCE_BYTES);
        write_plain(other(), OTHER_BYTES);
    }
};

enum class Outcome { Written, Refused };

#ifdef Q_OS_UNIX
struct EntryCase {
    const char* what;
    // Prepares the entry; returns the path the writer is given.
    std::function<QString(Folder&)> make;
    Outcome replacing;  // write_file_atomically with the source kept
    // Whether publish_new is expected to succeed; only the case with no entry at the name has it
    // free.
    bool new_name_free;
};

bool symlink(const QString& target, const QString& link) {
    return QFile::link(target, link);
}

const std::vector<EntryCase>& entry_cases() {
    static const std::vector<EntryCase> cases = {
        {"no entry", [](Folder& f) { return f.path("out.png"); }, Outcome::Written, true},
        {"a link to the source",
         [](Folder& f) {
             // EXPECT, not ASSERT: the lambda returns a QString, where ASSERT cannot be used.
             EXPECT_TRUE(symlink(f.source(), f.path("out.png")));
             return f.path("out.png");
         },
         Outcome::Written, false},
        {"a link to another file",
         [](Folder& f) {
             EXPECT_TRUE(symlink(f.other(), f.path("out.png")));
             return f.path("out.png");
         },
         Outcome::Written, false},
        {"a dangling link",
         [](Folder& f) {
             EXPECT_TRUE(symlink(f.path("nowhere.png"), f.path("out.png")));
             return f.path("out.png");
         },
         Outcome::Written, false},
        {"a hard link to the source",
         [](Folder& f) {
             // A hard link shares the source's data, so writing through it would change the
             // source; the writer must refuse it.
             EXPECT_EQ(::link(QFile::encodeName(f.source()).constData(),
                              QFile::encodeName(f.path("out.png")).constData()),
                       0);
             return f.path("out.png");
         },
         Outcome::Refused, false},
        {"the source through ..",
         [](Folder& f) {
             EXPECT_TRUE(QDir(f.temp.path()).mkdir("sub"));
             // Only the text differs: after the .. the path names the source itself.
             return f.path("sub/../photo.png");
         },
         Outcome::Refused, false},
        {"the source through a linked folder",
         [](Folder& f) {
             EXPECT_TRUE(symlink(f.temp.path(), f.path("alias")));
             return f.path("alias/photo.png");
         },
         Outcome::Refused, false},
        {"a FIFO",
         [](Folder& f) {
             EXPECT_EQ(::mkfifo(QFile::encodeName(f.path("out.png")).constData(), 0600), 0);
             return f.path("out.png");
         },
         Outcome::Refused, false},
        {"a folder",
         [](Folder& f) {
             EXPECT_TRUE(QDir(f.temp.path()).mkdir("out.png"));
             return f.path("out.png");
         },
         Outcome::Refused, false},
    };
    return cases;
}

bool is_plain_file_with(const QString& path, const QByteArray& bytes) {
    // lstat does not follow links, so a symlink still at the name fails S_ISREG; passing proves
    // the name now holds a regular file with the new bytes.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           read_all(path) == bytes;
}

TEST(FileWrite, ReplacingOwnsTheNameNeverWhatItLeadsToNorTheSource) {
    for (const EntryCase& c : entry_cases()) {
        Folder f;
        const QString target = c.make(f);
        std::string error;
        try {
            // The source path is given as the file that must stay untouched, whatever route the
            // target takes to it.
            write_file_atomically(target, NEW_BYTES, f.source());
        } catch (const std::runtime_error& e) {
            // error stays empty when the call succeeds, which the Written branch checks.
            error = e.what();
        }
        EXPECT_EQ(read_all(f.source()), SOURCE_BYTES) << c.what;
        EXPECT_EQ(read_all(f.other()), OTHER_BYTES) << c.what;
        // The dangling link's target must not have been created by writing through the link.
        EXPECT_FALSE(QFileInfo::exists(f.path("nowhere.png"))) << c.what;
        // Neither success nor refusal may leave a temporary file behind.
        EXPECT_TRUE(temporary_files(f.temp.path()).isEmpty()) << c.what;
        if (c.replacing == Outcome::Written) {
            EXPECT_EQ(error, "") << c.what;
            EXPECT_TRUE(is_plain_file_with(target, NEW_BYTES)) << c.what;
        } else {
            // A refusal must name the target, in the platform's separator form.
            EXPECT_NE(error.find(QDir::toNativeSeparators(target).toStdString()), std::string::npos)
                << c.what << ": " << error;
        }
    }
}

TEST(FileWrite, ANewFileNeverTakesAnExistingEntry) {
    for (const EntryCase& c : entry_cases()) {
        Folder f;
        const QString target = c.make(f);
        bool published = false;
        {
            PendingFile pending(target);
            pending.write(NEW_BYTES);
            published = pending.publish_new(target);
        }
        // publish_new succeeds only for the free name and takes no existing entry, whether link,
        // file, FIFO or folder.
        EXPECT_EQ(published, c.new_name_free) << c.what;
        EXPECT_EQ(read_all(f.source()), SOURCE_BYTES) << c.what;
        EXPECT_EQ(read_all(f.other()), OTHER_BYTES) << c.what;
        EXPECT_FALSE(QFileInfo::exists(f.path("nowhere.png"))) << c.what;
        EXPECT_TRUE(temporary_files(f.temp.path()).isEmpty()) << c.what;
        if (published) {
            EXPECT_TRUE(is_plain_file_with(target, NEW_BYTES)) << c.what;
        }
    }
}

// A replaced file keeps its permissions; a replaced link's target lends it none.
TEST(FileWrite, ReplacingAFileKeepsItsPermissions) {
    Folder f;
    ASSERT_TRUE(QFile::setPermissions(f.other(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    write_file_atomically(f.other(), NEW_BYTES);
    // The mask keeps Qt's user, group and other flags and drops the owner flags, so only user read
    // and write may remain.
    EXPECT_EQ(QFileInfo(f.other()).permissions().toInt() & 0x0777, 0x0600);
    EXPECT_EQ(read_all(f.other()), NEW_BYTES);
}
#endif

// Once the program is ending, a write in progress stops before its name changes and leaves no
// temporary file, and no new one starts.
TEST(FileWrite, AbandonedWritesLeaveNothing) {
    Folder f;
    const QString target = f.path("out.png");
    {
        PendingFile pending(target);
        pending.write(NEW_BYTES);
        // abandon_writes sets state shared by every later write, so resume_writes must run before
        // the test ends.
        abandon_writes();
        // Publishing and writing more both throw once writes are abandoned; the listing below then
        // shows that the unpublished temporary file is gone.
        EXPECT_THROW(pending.publish_replacing(target, QString()), WriteAbandoned);
        EXPECT_THROW(pending.write(NEW_BYTES), WriteAbandoned);
    }
    EXPECT_THROW(write_file_atomically(f.path("later.png"), NEW_BYTES), WriteAbandoned);
    resume_writes();
    // Only the Folder's two files remain: no out.png, no later.png and no temporary file.
    EXPECT_EQ(QDir(f.temp.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"other.txt", "photo.png"}));
    // After resume_writes a write goes through again.
    write_file_atomically(target, NEW_BYTES);
    EXPECT_EQ(read_all(target), NEW_BYTES);
}

}  // namespace
}  // namespace vexlora
