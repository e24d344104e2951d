// Where Save As starts, from the source's folder as it is when the dialog opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/save_as.h"

namespace vexlora {
namespace {

void touch(const QTemporaryDir& dir, const QString& name) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(SaveAs, ProposesTheNextNumberedNameBesideTheSource) {
    QTemporaryDir dir;
    touch(dir, "photo.jpg");
    touch(dir, "photo_edited_2.png");
    const QString source = dir.filePath("photo.jpg");
    EXPECT_EQ(save_as_folder(source), dir.path());
    EXPECT_EQ(save_as_proposal(source), dir.filePath("photo_edited_3.png"));

    // A number too large to count on still opens the dialog, with an unnumbered name.
    touch(dir, "photo_edited_99999999999999999999.png");
    EXPECT_EQ(save_as_proposal(source), dir.filePath("photo_edited.png"));
}

TEST(SaveAs, OnlyTheSourceItselfIsTheSourceFile) {
    QTemporaryDir dir;
    touch(dir, "photo.png");
    touch(dir, "other.png");
    const QString source = dir.filePath("photo.png");
    EXPECT_TRUE(is_source_file(source, source));
    EXPECT_TRUE(is_source_file(dir.filePath("./sub/../photo.png"), source));
    EXPECT_FALSE(is_source_file(dir.filePath("other.png"), source));
    EXPECT_FALSE(is_source_file(dir.filePath("new.png"), source));  // not there yet
    ASSERT_TRUE(QFile::remove(source));
    EXPECT_FALSE(is_source_file(dir.filePath("other.png"), source));  // the source is gone
}

}  // namespace
}  // namespace vexlora
