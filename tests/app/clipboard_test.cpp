// Ctrl+V and Ctrl+C through the window with the offscreen platform's clipboard: what a paste
// loads, what it leaves alone, where a pasted picture is saved, and what a copy puts out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/png.h"
#include "support/window_fixture.h"
#include "ui/tabs/export_tab.h"
#include "ui/tabs/filters_tab.h"

namespace vexlora {
namespace {

// Detail and a half-transparent corner, so a lost channel or a swapped one shows.
QImage sample_picture(int width = 24, int height = 16) {
    return test::generated(width, height, [](int x, int y) {
        return QColor(7 * x % 256, 15 * y % 256, 200 - 5 * x % 200, x < 4 && y < 4 ? 120 : 255);
    });
}

class Clipboard : public ::testing::Test, protected test::WindowFixture {
  protected:
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        window->show();
        window->activateWindow();  // window shortcuts reach only the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->tabs->setFocus();  // not a text field, which would take Ctrl+V for itself
        default_brightness = tab<FiltersTab>().slider_brightness->value();
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // The keys go where a typed key goes: to the widget with the focus.
    void press(Qt::Key key) {
        test::activate_again(window.get());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), key, Qt::ControlModifier);
    }
    void paste() { press(Qt::Key_V); }
    void copy() { press(Qt::Key_C); }

    int default_brightness = 0;

    static void put_on_clipboard(QMimeData* data) {
        QGuiApplication::clipboard()->setMimeData(data);
    }

    // A loaded photo with an unsaved edit and a moved slider: what a paste must replace.
    void load_edited_photo() {
        load(test::solid(10, 10, QColor(5, 5, 5)));
        edit_to(QColor(1, 2, 3));
        tab<FiltersTab>().slider_brightness->setValue(default_brightness + 10);
        ASSERT_TRUE(document().is_dirty());
        prompts->messages.clear();
    }

    // The document holds `picture` as a fresh load: no question, sliders reset, nothing to undo;
    // saving is enabled for a pasted picture alone, which has no file yet.
    void expect_loaded_as_new(const QImage& picture, const QString& shown_path) {
        const bool pasted = shown_path == QStringLiteral("Pasted picture");
        EXPECT_EQ(prompts->last(), nullptr);
        EXPECT_EQ(document().original_image(), picture.convertToFormat(QImage::Format_RGBA8888));
        EXPECT_EQ(document().edited_image(), document().original_image());
        EXPECT_FALSE(document().is_dirty());
        EXPECT_TRUE(document().history().empty());
        EXPECT_FALSE(window->undo_button->isEnabled());
        EXPECT_EQ(window->save_button->isEnabled(), pasted);
        EXPECT_EQ(tab<FiltersTab>().slider_brightness->value(), default_brightness);
        EXPECT_EQ(window->input_line->text(), shown_path);
    }
};

TEST_F(Clipboard, PastedImageBecomesANewDocumentWithoutASourceFile) {
    load_edited_photo();
    const QImage picture = sample_picture();
    QGuiApplication::clipboard()->setImage(picture);
    paste();
    expect_loaded_as_new(picture, QStringLiteral("Pasted picture"));
    EXPECT_TRUE(document().is_loaded());
    EXPECT_TRUE(document().is_pasted());
    EXPECT_TRUE(document().current_image_path().isEmpty());
    EXPECT_TRUE(window->clear_button->isEnabled());

    // "Remove Image" empties it as it empties a file's document.
    window->clear_button->click();
    EXPECT_FALSE(document().is_loaded());
    EXPECT_FALSE(document().is_pasted());
    EXPECT_FALSE(window->save_button->isEnabled());

    // A file load afterwards is a file load again.
    load(test::solid(6, 4, QColor(7, 8, 9)));
    EXPECT_FALSE(document().is_pasted());
    EXPECT_EQ(window->input_line->text(), QDir::toNativeSeparators(dir.filePath("photo.png")));
}

TEST_F(Clipboard, PastedPngDataKeepsItsAlphaAndOutranksQtsImage) {
    // Another program offers encoded PNG; the bytes are decoded as a file's would be.
    const QImage picture = sample_picture();
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), encode_png(picture));
    put_on_clipboard(data);
    paste();
    expect_loaded_as_new(picture, QStringLiteral("Pasted picture"));
    EXPECT_EQ(document().original_image().pixelColor(1, 1).alpha(), 120);
}

TEST_F(Clipboard, PastedFileUrlLoadsTheFileAsALoadDoes) {
    load_edited_photo();
    const QImage picture = sample_picture(30, 12);
    const QString path = test::write_image(dir, QStringLiteral("copied.png"), picture);
    auto* data = new QMimeData;
    // A file manager's copy: the file's URL and its path as text; the first URL counts.
    data->setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(dir.filePath("photo.png"))});
    data->setText(path);
    put_on_clipboard(data);
    paste();
    expect_loaded_as_new(picture, QDir::toNativeSeparators(path));
    EXPECT_EQ(document().current_image_path(), path);
    EXPECT_FALSE(document().is_pasted());
}

TEST_F(Clipboard, PastingWhatIsNoPictureChangesNothingAndShowsNoBox) {
    struct Case {
        const char* name;
        std::function<QMimeData*()> make;
    };
    const QString text_file = dir.filePath("notes.txt");
    const std::vector<Case> cases = {
        {"plain text",
         [] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("hello"));
             return data;
         }},
        {"a picture's path as text only",
         [this] {
             auto* data = new QMimeData;
             data->setText(dir.filePath("photo.png"));
             return data;
         }},
        {"a web address, no picture",
         [] {
             auto* data = new QMimeData;
             data->setUrls({QUrl(QStringLiteral("https://example.invalid/a.png"))});
             return data;
         }},
        {"rich text",
         [] {
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("<b>bold</b>"));
             return data;
         }},
        {"an empty clipboard", [] { return new QMimeData; }},
    };
    load_edited_photo();
    const QImage edited = document().edited_image();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_on_clipboard(c.make());
        paste();
        EXPECT_EQ(prompts->last(), nullptr);
        EXPECT_EQ(document().edited_image(), edited);
        EXPECT_TRUE(document().is_dirty());
        EXPECT_FALSE(document().is_pasted());
        EXPECT_EQ(tab<FiltersTab>().slider_brightness->value(), default_brightness + 10);
    }
    // Nothing loaded: still nothing.
    window->clear_image();
    put_on_clipboard(cases[0].make());
    paste();
    EXPECT_EQ(prompts->last(), nullptr);
    EXPECT_FALSE(document().is_loaded());
}

TEST_F(Clipboard, DamagedPastedPngIsReportedAndTheDocumentStays) {
    load_edited_photo();
    const QImage edited = document().edited_image();
    QByteArray png = encode_png(sample_picture());
    png.truncate(png.size() / 2);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    put_on_clipboard(data);
    paste();
    ASSERT_NE(prompts->last(), nullptr);
    EXPECT_EQ(prompts->last()->title, "Error");
    EXPECT_TRUE(prompts->last()->text.startsWith("Could not paste image:\n"));
    EXPECT_EQ(document().edited_image(), edited);
    EXPECT_TRUE(document().is_dirty());
}

TEST_F(Clipboard, CopyPutsTheEditedCutOutAsAnImageAndAsPngWithItsAlpha) {
    copy();  // nothing loaded: the clipboard stays empty, no box
    EXPECT_EQ(prompts->last(), nullptr);
    const QMimeData* before = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!before || before->formats().isEmpty());

    // A cut-out: opaque subject, fully transparent surroundings, a soft edge.
    const QImage cut_out = test::generated(20, 10, [](int x, int) {
        return x < 5 ? QColor(0, 0, 0, 0) : x < 8 ? QColor(200, 40, 10, 128) : QColor(200, 40, 10);
    });
    load(cut_out);
    copy();
    EXPECT_EQ(prompts->last(), nullptr);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    const QImage from_png = decode_image_bytes(data->data(QStringLiteral("image/png")));
    EXPECT_EQ(from_png, document().edited_image());
    EXPECT_EQ(from_png.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(from_png.pixelColor(6, 0).alpha(), 128);
    EXPECT_EQ(from_png.pixelColor(19, 9).alpha(), 255);
    ASSERT_TRUE(data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGBA8888),
              document().edited_image());

    // What was copied pastes back as the same picture.
    paste();
    EXPECT_TRUE(document().is_pasted());
    EXPECT_EQ(document().original_image(), from_png);
}

TEST_F(Clipboard, CtrlCInThePathFieldCopiesItsSelectionElseThePicture) {
    // The read-only path field is the first to take the focus when the window opens.
    load(sample_picture());
    window->input_line->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window->input_line);
    copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/png")));

    window->input_line->selectAll();
    copy();
    data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(data->text(), window->input_line->text());
}

// A pasted picture exists nowhere else: "Save Edited Image" and Ctrl+S work from the paste on,
// unedited, and open Save As in the pictures folder; once saved, saving waits for an edit again.
TEST_F(Clipboard, APastedPictureCanBeSavedFromThePasteOn) {
    QGuiApplication::clipboard()->setImage(sample_picture());
    paste();
    ASSERT_TRUE(document().is_pasted());
    EXPECT_TRUE(window->save_button->isEnabled());
    const QString saved = dir.filePath("pasted.png");
    prompts->save_answers = {saved};
    press(Qt::Key_S);
    ASSERT_EQ(prompts->save_requests.size(), 1u);
    EXPECT_EQ(QFileInfo(prompts->save_requests[0].proposed_path).absolutePath(),
              QFileInfo(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                  .absoluteFilePath());
    EXPECT_EQ(decode_image_file(saved), document().edited_image());
    EXPECT_FALSE(window->save_button->isEnabled());
    edit_to(QColor(1, 2, 3));
    EXPECT_TRUE(window->save_button->isEnabled());
    window->undo_last_change();  // the picture as pasted, which is saved
    EXPECT_FALSE(window->save_button->isEnabled());

    // Undone or reset to the pasted picture before it is saved, it can still be saved.
    paste();
    edit_to(QColor(1, 2, 3));
    window->undo_last_change();
    EXPECT_TRUE(window->save_button->isEnabled());
    window->reset_edits();
    EXPECT_TRUE(window->save_button->isEnabled());
}

TEST_F(Clipboard, SaveAndExportOfAPastedPictureOpenSaveAsInThePicturesFolder) {
    QGuiApplication::clipboard()->setImage(sample_picture());
    paste();
    edit_to(QColor(1, 2, 3));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);

    // "Save Edited Image": Save As, proposing a numbered name in the pictures folder; the
    // answer is a scratch file, and the document is clean once it is written.
    const QString saved = dir.filePath("kept.png");
    prompts->save_answers = {saved};
    window->save_button->click();
    ASSERT_EQ(prompts->save_requests.size(), 1u);
    EXPECT_EQ(QFileInfo(prompts->save_requests[0].proposed_path).absolutePath(),
              QFileInfo(pictures).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(prompts->save_requests[0].proposed_path)
                    .fileName()
                    .startsWith(QStringLiteral("pasted_edited_")));
    EXPECT_EQ(decode_image_file(saved), document().edited_image());
    EXPECT_FALSE(document().is_dirty());
    EXPECT_TRUE(document().is_pasted());

    // "Export Image": Save As too, proposing the chosen format's name there.
    struct ExportCase {
        const char* item;
        const char* proposed_name;
    };
    for (const ExportCase& c :
         {ExportCase{"PNG", "pasted_exported.png"}, ExportCase{"JPEG", "pasted_exported.jpeg"},
          ExportCase{"BMP", "pasted_exported.bmp"}}) {
        SCOPED_TRACE(c.item);
        prompts->save_requests.clear();
        ExportTab& exports = tab<ExportTab>();
        exports.format_combo->setCurrentText(QString::fromLatin1(c.item));
        ASSERT_EQ(exports.format_combo->currentText(), QString::fromLatin1(c.item));
        exports.export_format();  // no answer: cancelled, nothing written
        ASSERT_EQ(prompts->save_requests.size(), 1u);
        EXPECT_EQ(prompts->save_requests[0].proposed_path,
                  QDir(pictures).filePath(QString::fromLatin1(c.proposed_name)));
    }
    EXPECT_FALSE(QFile::exists(QDir(pictures).filePath("pasted_exported.png")));
}

}  // namespace
}  // namespace vexlora
