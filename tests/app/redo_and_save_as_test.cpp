// Redo and Save As through the window: the shortcuts, the save dialog and its questions through
// the fake prompts, and the offer of Save As when a save or an export fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>

#include "document/numbered_save.h"
#include "imaging/codecs/decode.h"
#include "imaging/working_image.h"
#include "support/window_fixture.h"
#include "tools/enhancement.h"
#include "tools/export.h"
#include "ui/tabs/export_tab.h"
#include "ui/tabs/filters_tab.h"

namespace vexlora {
namespace {

// Before each test the window is shown, made active and given focus on the tab widget, so key
// presses reach the window's shortcuts.
class RedoAndSaveAs : public ::testing::Test, protected test::WindowFixture {
  protected:
    void SetUp() override {
        window->show();
        window->activateWindow();  // window shortcuts reach only the active window
        // Waits until the window is actually active, since shortcuts sent earlier would be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->tabs->setFocus();  // not a text field, which would take Ctrl+Z for itself
    }

    // A picture with detail and a half-transparent corner, so every format shows its own bytes.
    QString load(const QString& name = QStringLiteral("photo.png")) {
        // Pixel (x, y) is (10x, 15y, 200 − 5x); for example (5, 5) gives (50, 75, 175), the pixel
        // edited_colour reads; the 4 × 4 corner has alpha 120, the rest is opaque.
        const QString path = test::write_image(dir, name, test::generated(24, 16, [](int x, int y) {
                                                   return QColor(10 * x, 15 * y, 200 - 5 * x,
                                                                 x < 4 && y < 4 ? 120 : 255);
                                               }));
        EXPECT_TRUE(window->load_input_image(path));
        prompts->messages.clear();
        return path;
    }

    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        test::press_in_window(window.get(), key, modifiers);
    }
    // Ctrl+Shift+S is the Save As shortcut.
    void save_as() { keys(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); }

    QColor edited_colour() const { return window->document().edited_image().pixelColor(5, 5); }

    static QByteArray bytes_of(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Before any load, Ctrl+Y must do nothing and show no box.
TEST_F(RedoAndSaveAs, CtrlYAndCtrlShiftZRedoStepByStepAndLeaveTheSlidersAlone) {
    keys(Qt::Key_Y, Qt::ControlModifier);  // nothing loaded: nothing happens, no box
    EXPECT_EQ(prompts->last(), nullptr);

    load();
    edit_to(QColor(1, 2, 3));
    // Moving the slider is an edit of its own, so the history holds two snapshots before undoing.
    tab<FiltersTab>().slider_brightness->setValue(15);  // a slider step: one more snapshot
    const QColor slid = edited_colour();
    keys(Qt::Key_Z, Qt::ControlModifier);
    keys(Qt::Key_Z, Qt::ControlModifier);
    // Two undos return to the loaded picture: clean, with Undo disabled.
    EXPECT_FALSE(window->document().is_dirty());
    EXPECT_FALSE(window->undo_button->isEnabled());

    keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(edited_colour(), QColor(1, 2, 3));
    EXPECT_TRUE(window->save_button->isEnabled());
    EXPECT_TRUE(window->undo_button->isEnabled());
    // Ctrl+Shift+Z redoes the slider step: the colour comes back, the slider stays at 15 and the
    // history is back to two.
    keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edited_colour(), slid);
    EXPECT_EQ(tab<FiltersTab>().slider_brightness->value(), 15);
    EXPECT_EQ(window->document().history().size(), 2u);

    keys(Qt::Key_Y, Qt::ControlModifier);  // nothing left to redo
    EXPECT_EQ(edited_colour(), slid);
    EXPECT_EQ(window->document().history().size(), 2u);
    EXPECT_EQ(prompts->last(), nullptr);
}

// What the batch tool's "auto-enhance" step computes: the same function on the same decoding.
TEST_F(RedoAndSaveAs, AutoEnhanceUndoRedoAndSaveWriteTheBatchStepsResult) {
    const QString source = load();
    QPushButton* auto_enhance = nullptr;
    // Finds the button by the label the enhancement module defines; if several match, the last one
    // found is used.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == enhancement::AUTO_ENHANCE.text()) {
            auto_enhance = button;
        }
    }
    ASSERT_NE(auto_enhance, nullptr);
    auto_enhance->click();
    // Undo then redo must bring back exactly the enhanced picture, which Ctrl+S then saves.
    keys(Qt::Key_Z, Qt::ControlModifier);
    keys(Qt::Key_Y, Qt::ControlModifier);
    keys(Qt::Key_S, Qt::ControlModifier);

    const QString saved = dir.filePath("photo_edited_1.png");
    expect_last("information", "Saved", "Image saved as:\n" + QDir::toNativeSeparators(saved));
    // The expected picture is computed as the batch step does it, from a fresh decoding of the
    // source, then converted to the working format for comparison.
    const QImage expected = to_working_image(enhancement::auto_enhance(decode_image_file(source)));
    // Guards against a picture the enhancement leaves unchanged, which would make the comparison
    // prove nothing.
    ASSERT_NE(expected, decode_image_file(source)) << "the picture must show the enhancement";
    EXPECT_EQ(decode_image_file(saved), expected);
}

TEST_F(RedoAndSaveAs, SaveAsWritesTheFormatOfTheNameAndCleansTheDocument) {
    // A file left as photo_edited_3.png makes the proposed name photo_edited_4.png: numbering
    // continues after the highest existing number, and Save As to copy.* creates no numbered file,
    // so the proposal stays 4.
    test::write_bytes(dir, "photo_edited_3.png", "an earlier save");
    load();
    const std::vector<std::pair<QString, ExportFormat>> cases = {
        {"copy.jpg", ExportFormat::Jpeg},  {"copy.JPEG", ExportFormat::Jpeg},
        {"copy.bmp", ExportFormat::Bmp},   {"copy.Png", ExportFormat::Png},
        {"copy.webp", ExportFormat::Webp}, {"copy.WebP", ExportFormat::Webp},
    };
    // Extensions are matched without regard to case: .JPEG, .Png and .WebP pick their formats.
    for (const auto& [name, format] : cases) {
        SCOPED_TRACE(name.toStdString());
        // A new edit each round makes the document dirty again before the save.
        edit_to(QColor(30, 60, 90, 140));
        prompts->save_answers = {dir.filePath(name)};
        save_as();
        ASSERT_FALSE(prompts->save_requests.empty());
        EXPECT_EQ(prompts->save_requests.back().caption, "Save Edited Image As");
        EXPECT_EQ(prompts->save_requests.back().proposed_path, dir.filePath("photo_edited_4.png"));
        EXPECT_EQ(prompts->save_requests.back().filter, "Images (*.png *.jpg *.jpeg *.bmp *.webp)");
        expect_last("information", "Saved",
                    "Image saved as:\n" + QDir::toNativeSeparators(dir.filePath(name)));
        // The file must hold exactly the bytes export_bytes produces for that format.
        EXPECT_EQ(bytes_of(dir.filePath(name)),
                  export_bytes(window->document().edited_image(), format));
        if (format == ExportFormat::Webp) {  // translucent: lossless, alpha kept
            EXPECT_EQ(decode_image_file(dir.filePath(name)), window->document().edited_image());
        }
        EXPECT_FALSE(window->document().is_dirty());
        EXPECT_FALSE(window->save_button->isEnabled());
    }
}

// On a loaded machine any edit or save can outlast the progress dialog's delay; the dialog takes
// the activation, and the next shortcut must still reach the window.
TEST_F(RedoAndSaveAs, SaveAsAfterARunLongEnoughToShowTheProgressDialog) {
    load();
    // The edit waits on this flag, which is set by a timer in the GUI thread; the edit must
    // therefore run on another thread, and the flag is atomic for that.
    std::atomic<bool> dialog_shown{false};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&dialog_shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible()) {
                dialog_shown = true;
            }
        }
    });
    // Polls every 10 ms for a visible progress dialog among the top-level widgets.
    watch.start(10);
    test::apply_edit(*window, "Painting slowly", "Paint failed", [&dialog_shown](const QImage& in) {
        // Sleeps in 5 ms steps until the dialog has been seen, or at most 10 seconds.
        for (int waited = 0; !dialog_shown && waited < 10000; waited += 5) {
            QThread::msleep(5);
        }
        return test::solid(in.width(), in.height(), QColor(30, 60, 90));
    });
    watch.stop();
    ASSERT_TRUE(dialog_shown);

    prompts->save_answers = {dir.filePath("after.png")};
    save_as();
    // Exactly one save dialog shows that the Ctrl+Shift+S after the progress dialog reached the
    // window.
    ASSERT_EQ(prompts->save_requests.size(), 1u);
    expect_last("information", "Saved",
                "Image saved as:\n" + QDir::toNativeSeparators(dir.filePath("after.png")));
    EXPECT_EQ(decode_image_file(dir.filePath("after.png")), window->document().edited_image());
}

// A symbolic link and a hard link to the source are made beside it, so refusal can be checked
// through each kind of second name.
TEST_F(RedoAndSaveAs, SaveAsRefusesUnknownNamesAndTheSourceThroughAnyLink) {
    const QString source = load();
    const QByteArray source_bytes = bytes_of(source);
    ASSERT_TRUE(QFile::link(source, dir.filePath("link.png")));
    std::error_code error;
    std::filesystem::create_hard_link(QFileInfo(source).filesystemAbsoluteFilePath(),
                                      QFileInfo(dir.filePath("hard.png")).filesystemFilePath(),
                                      error);
    ASSERT_FALSE(error) << error.message();
    edit_to(QColor(1, 2, 3));

    const QString never_over =
        QStringLiteral("The edited image is never saved over its source picture:\n");
    // The message names the path as given (link.png, hard.png) but in cleaned form:
    // "sub/../photo.png" appears as photo.png.
    const std::vector<std::pair<QString, QString>> cases = {
        {"copy.tiff",
         "Cannot save as \"copy.tiff\":\nthe name must end in .png, .jpg, .jpeg, .bmp or .webp."},
        {"copy",
         "Cannot save as \"copy\":\nthe name must end in .png, .jpg, .jpeg, .bmp or .webp."},
        {"photo.png", never_over + QDir::toNativeSeparators(dir.filePath("photo.png"))},
        {"sub/../photo.png", never_over + QDir::toNativeSeparators(dir.filePath("photo.png"))},
        {"link.png", never_over + QDir::toNativeSeparators(dir.filePath("link.png"))},
        {"hard.png", never_over + QDir::toNativeSeparators(dir.filePath("hard.png"))},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name.toStdString());
        prompts->save_answers = {dir.filePath(name)};
        save_as();
        expect_last("warning", "Invalid", message);
        // A refused name writes nothing and leaves the document dirty.
        EXPECT_TRUE(window->document().is_dirty());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy.tiff")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy")));
    EXPECT_EQ(bytes_of(source), source_bytes);
    // The symbolic link must not have been replaced by a file.
    EXPECT_TRUE(QFileInfo(dir.filePath("link.png")).isSymLink());
}

TEST_F(RedoAndSaveAs, SaveAsAsksBeforeReplacingAndNoGoesBackToTheDialog) {
    load();
    edit_to(QColor(1, 2, 3));
    const QString taken = test::write_bytes(dir, "taken.png", "someone's file");
    // Two dialog answers and two replies to the replace question: No reopens the dialog on the
    // same name, Yes writes it, so the boxes are question, question, Saved.
    prompts->save_answers = {taken, taken};
    prompts->confirm_answers = {false, true};
    save_as();
    ASSERT_EQ(prompts->save_requests.size(), 2u);
    EXPECT_EQ(prompts->save_requests[1].proposed_path, taken);
    ASSERT_EQ(prompts->messages.size(), 3u);
    EXPECT_EQ(prompts->messages[0].kind, "question");
    EXPECT_EQ(prompts->messages[0].title, "Replace File");
    EXPECT_EQ(prompts->messages[0].text, "taken.png already exists.\nDo you want to replace it?");
    expect_last("information", "Saved", "Image saved as:\n" + QDir::toNativeSeparators(taken));
    EXPECT_EQ(decode_image_file(taken), window->document().edited_image());

    // "No", then cancel: the file stays and the document stays dirty.
    edit_to(QColor(4, 5, 6));
    const QByteArray before = bytes_of(taken);
    prompts->messages.clear();
    // The confirm answers are used up, so the replace question gets "No" and the reopened dialog
    // has no answer, which cancels it.
    prompts->save_answers = {taken};
    save_as();
    EXPECT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(bytes_of(taken), before);
    EXPECT_TRUE(window->document().is_dirty());
}

// The source's folder is removed after loading, so Save As must propose a numbered name in the
// user's Pictures folder instead.
TEST_F(RedoAndSaveAs, SaveAsStartsInThePicturesFolderWhenTheSourcesFolderIsGone) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    const QString source =
        test::write_image(dir, "gone/photo.png", test::solid(8, 6, QColor(9, 9, 9)));
    ASSERT_TRUE(window->load_input_image(source));
    ASSERT_TRUE(QDir(dir.filePath("gone")).removeRecursively());
    // With no scripted answer the dialog counts as cancelled, and no box follows.
    save_as();  // no answer: cancelled
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_EQ(prompts->save_requests.size(), 1u);
    EXPECT_EQ(prompts->save_requests[0].proposed_path,
              QDir(pictures).filePath(next_numbered_save_name_in(pictures, "photo")));
    EXPECT_TRUE(prompts->messages.empty());
}

TEST_F(RedoAndSaveAs, AFailedSaveOrExportOffersSaveAsToKeepTheEdit) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString source =
        test::write_image(dir, "folder/photo.png", test::solid(8, 6, QColor(9, 9, 9)));
    ASSERT_TRUE(window->load_input_image(source));
    edit_to(QColor(1, 2, 3));
    // The source's folder turns into a plain file: neither a save nor an export can go there.
    ASSERT_TRUE(QDir(dir.filePath("folder")).removeRecursively());
    ASSERT_TRUE(QFile(dir.filePath("folder")).open(QIODevice::WriteOnly));

    // The export's box offers Save As; "OK" leaves it at that.
    tab<ExportTab>().export_format();
    ASSERT_NE(prompts->last(), nullptr);
    EXPECT_EQ(prompts->last()->title, "Error");
    EXPECT_TRUE(prompts->last()->text.startsWith("Export failed:\n"));
    EXPECT_EQ(prompts->last()->offered_action, QString::fromUtf8("Save As\u2026"));
    EXPECT_TRUE(prompts->save_requests.empty());

    // The save's box offers it too; Save As into a missing folder fails and offers it again,
    // and the third try keeps the edit.
    const QString kept = dir.filePath("kept.bmp");
    // Both offers are accepted: the first Save As goes to a folder that does not exist and fails,
    // the second to kept.bmp.
    prompts->action_answers = {true, true};
    prompts->save_answers = {dir.filePath("missing/kept.png"), kept};
    window->save_button->click();
    // The four boxes are the export failure, the save failure, the failed Save As and the final
    // "Saved".
    ASSERT_EQ(prompts->messages.size(), 4u);
    for (int i : {1, 2}) {
        EXPECT_EQ(prompts->messages[i].kind, "critical");
        EXPECT_EQ(prompts->messages[i].offered_action, QString::fromUtf8("Save As\u2026"));
        EXPECT_TRUE(prompts->messages[i].text.startsWith("Could not save image:\n"));
    }
    expect_last("information", "Saved", "Image saved as:\n" + QDir::toNativeSeparators(kept));
    EXPECT_EQ(decode_image_file(kept), window->document().edited_image());
    EXPECT_FALSE(window->document().is_dirty());
}

}  // namespace
}  // namespace vexlora
