// The saving, resizing, export and icon actions through the window, with scripted prompts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>

#include "support/cancel_progress.h"
#include "support/file_size_limit.h"
#include "support/window_fixture.h"
#include "ui/shell/busy_runner.h"
#include "ui/tabs/export_tab.h"
#include "ui/tabs/iconify_tab.h"
#include "ui/tabs/resize_tab.h"
#include "ui/tabs/social_tab.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vexlora {
namespace {

// Each test gets the fixture's window, its temporary folder and the scripted prompts; the helpers
// below drive the tabs the way a user's typing and clicks would.
class FileFlows : public ::testing::Test, protected test::WindowFixture {
  protected:
    // Writes a 40 × 30 picture whose every pixel has alpha 120 as photo.png in the temporary
    // folder and loads it, so later checks can see whether translucency survives a resize or an
    // export.
    QString load(const QImage& image = test::solid(40, 30, QColor(20, 80, 200, 120))) {
        const QString path = test::write_image(dir, "photo.png", image);
        EXPECT_TRUE(window->load_input_image(path));
        // Loading may leave boxes behind; clearing them makes prompts->last() refer only to the
        // action the test performs next.
        prompts->messages.clear();
        return path;
    }

    // Typing into the size field and then calling resize_manual matches a click on "Apply Resize",
    // warnings included.
    void resize_to(const QString& text) {
        tab<ResizeTab>().resize_input->setText(text);
        tab<ResizeTab>().resize_manual();
    }

    // Exports in `format` ("PNG", "JPEG", "BMP"), or makes a 32 × 32 icon when there is none.
    void write_output(const char* format) {
        if (format) {
            tab<ExportTab>().format_combo->setCurrentText(format);
            tab<ExportTab>().export_format();
        } else {
            // The icon branch is taken when a table row passes nullptr instead of a format name.
            tab<IconifyTab>().iconify_combo->setCurrentText("32x32");
            tab<IconifyTab>().generate_icon();
        }
    }

    // An unreadable file yields a marker text instead of an empty array, so a missing output never
    // compares equal to real file bytes.
    static QByteArray bytes_of(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
};

// Blank, malformed and zero-sized resize texts, and a preset or icon asked for with nothing
// chosen, must each warn and leave the image, the history, Undo and the dirty flag untouched.
TEST_F(FileFlows, InputProblemsWarnAndRecordNothing) {
    load();
    const QImage before = window->document().edited_image();
    const std::vector<std::pair<QString, QString>> cases = {
        {"   ", "Please enter dimensions."},
        {"800 x 600 px", "Invalid format. Use WidthxHeight, e.g., 1920x1080."},
        {"800x0", "Width and height must be positive."},
    };
    // The title depends on the text: "   " trims to empty and is "Missing"; any other text that
    // fails is "Invalid".
    for (const auto& [text, message] : cases) {
        resize_to(text);
        expect_last("warning", text.trimmed().isEmpty() ? "Missing" : "Invalid", message);
    }
    // No preset or icon size has been chosen at this point, so both actions can only warn.
    tab<SocialTab>().apply_preset();
    expect_last("warning", "Missing", "Please select a preset.");
    tab<IconifyTab>().generate_icon();
    expect_last("warning", "Missing", "Please select an icon size.");
    EXPECT_EQ(window->document().edited_image(), before);
    EXPECT_TRUE(window->document().history().empty());
    EXPECT_FALSE(window->undo_button->isEnabled());
    EXPECT_FALSE(window->document().is_dirty());
}

// The resize parse accepts surrounding spaces and a capital X, and leaves the field's text as
// typed; the resize and the preset each push their own snapshot, so the history ends at two.
TEST_F(FileFlows, ResizeAndPresetsAreEditsWithTheirOwnSnapshots) {
    load();
    resize_to(" 20 X 10 ");
    EXPECT_EQ(window->document().edited_image().size(), QSize(20, 10));
    EXPECT_EQ(tab<ResizeTab>().resize_input->text(), " 20 X 10 ");
    tab<SocialTab>().preset_combo->setCurrentText("Instagram Story (1080x1920)");
    tab<SocialTab>().apply_preset();
    EXPECT_EQ(window->document().edited_image().size(), QSize(1080, 1920));
    // Stretching the 40 × 30 solid to 1080 × 1920 keeps its alpha of 120 in the middle of the
    // picture.
    EXPECT_EQ(test::pixel(window->document().edited_image(), 500, 900).alpha(), 120);
    EXPECT_EQ(window->document().history().size(), 2u);
    EXPECT_TRUE(window->save_button->isEnabled());
    EXPECT_TRUE(prompts->messages.empty());
}

// Return in the size field is a click on "Apply Resize", warnings included.
TEST_F(FileFlows, ReturnInTheResizeFieldAppliesTheResize) {
    // Return and the keypad's Enter are two different keys; both must apply the resize.
    load();
    tab<ResizeTab>().resize_input->setText("12x8");
    QTest::keyClick(tab<ResizeTab>().resize_input, Qt::Key_Return);
    EXPECT_EQ(window->document().edited_image().size(), QSize(12, 8));
    EXPECT_EQ(window->document().history().size(), 1u);
    EXPECT_TRUE(prompts->messages.empty());

    tab<ResizeTab>().resize_input->setText("800x0");
    QTest::keyClick(tab<ResizeTab>().resize_input, Qt::Key_Enter);
    expect_last("warning", "Invalid", "Width and height must be positive.");
    // The rejected size adds no snapshot, so the history still holds only the 12 × 8 resize.
    EXPECT_EQ(window->document().history().size(), 1u);
}

// 100000 × 100000 is ten billion pixels, and the second width does not fit any integer type; both
// must end in the same "Resize failed" error that names the 1024 MB limit, with the picture
// unchanged.
TEST_F(FileFlows, TooLargeSizeFailsNamingTheLimit) {
    load();
    const QImage before = window->document().edited_image();
    for (const char* text : {"100000x100000", "99999999999999999999999x10"}) {
        resize_to(text);
        ASSERT_NE(prompts->last(), nullptr);
        EXPECT_EQ(prompts->last()->title, "Error");
        EXPECT_TRUE(prompts->last()->text.startsWith("Resize failed:\n"))
            << prompts->last()->text.toStdString();
        EXPECT_TRUE(prompts->last()->text.contains("1024 MB"));
        EXPECT_EQ(window->document().edited_image(), before);
    }
}

// Each round resizes to a new width first (11 × 7, then 12 × 7), so each save has a fresh edit;
// the saves land as photo_edited_1.png and photo_edited_2.png beside the source.
TEST_F(FileFlows, SavingTwiceGivesNumberedCopiesAndCleansTheDocument) {
    const QString source = load();
    for (int n = 1; n <= 2; ++n) {
        resize_to(QStringLiteral("%1x7").arg(10 + n));
        window->save_edited_image();
        const QString saved = dir.filePath(QStringLiteral("photo_edited_%1.png").arg(n));
        expect_last("information", "Saved", "Image saved as:\n" + QDir::toNativeSeparators(saved));
        EXPECT_FALSE(window->document().is_dirty());
        // Saving clears the dirty flag and disables Save, but Undo stays on because the history is
        // kept.
        EXPECT_FALSE(window->save_button->isEnabled());
        EXPECT_TRUE(window->undo_button->isEnabled());
        const QImage written(saved);
        // The written file, read back as RGBA8888, must equal the edited image pixel for pixel, so
        // the numbered save is lossless.
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGBA8888),
                  window->document().edited_image());
    }
    EXPECT_EQ(QImage(source).size(), QSize(40, 30));  // the source is untouched
}

// Loading succeeded from the subfolder, which is then replaced by a file of the same name, so the
// save cannot create its file there.
TEST_F(FileFlows, SaveToAnUnwritableFolderKeepsTheDocumentDirty) {
    // The source's folder turns into a plain file after loading.
    ASSERT_TRUE(QDir(dir.path()).mkdir("plain_file"));
    const QString source =
        test::write_image(dir, "plain_file/photo.png", test::solid(8, 6, Qt::red));
    ASSERT_TRUE(window->load_input_image(source));
    resize_to("5x5");
    ASSERT_TRUE(QDir(dir.filePath("plain_file")).removeRecursively());
    // Opening for writing creates the empty plain file; the temporary QFile closes it at the end
    // of the statement.
    ASSERT_TRUE(QFile(dir.filePath("plain_file")).open(QIODevice::WriteOnly));
    window->save_edited_image();
    ASSERT_NE(prompts->last(), nullptr);
    EXPECT_EQ(prompts->last()->kind, "critical");
    EXPECT_EQ(prompts->last()->title, "Error");
    EXPECT_TRUE(prompts->last()->text.startsWith("Could not save image:\n"));
    // The box must carry a reason after its heading, not the heading alone.
    EXPECT_GT(prompts->last()->text.size(), QString("Could not save image:\n").size());
    EXPECT_TRUE(window->document().is_dirty());
    EXPECT_TRUE(window->save_button->isEnabled());
}

// Exports and icons write separate files, so the document's edit, its history and both buttons
// must stay exactly as the resize left them.
TEST_F(FileFlows, ExportAndIconLeaveTheDocumentAndButtonsAlone) {
    load();
    resize_to("16x12");
    const ButtonStates states = window->document().button_states();
    const QImage edited = window->document().edited_image();
    const size_t history = window->document().history().size();
    // PNG comes twice: exports reuse the fixed name photo_exported.png and overwrite it, unlike
    // the numbered saves.
    for (const char* format : {"PNG", "JPEG", "BMP", "PNG"}) {
        tab<ExportTab>().format_combo->setCurrentText(format);
        tab<ExportTab>().export_format();
        const QString path = dir.filePath("photo_exported." + QString(format).toLower());
        expect_last("information", "Exported",
                    "Image exported as:\n" + QDir::toNativeSeparators(path));
        EXPECT_EQ(QImage(path).size(), QSize(16, 12));
    }
    // The BMP export keeps the alpha of 120.
    EXPECT_EQ(QImage(dir.filePath("photo_exported.bmp")).pixelColor(3, 3).alpha(), 120);
    tab<IconifyTab>().iconify_combo->setCurrentText("256x256");
    tab<IconifyTab>().generate_icon();
    const QString icon = dir.filePath("photo_icon.ico");
    expect_last("information", "Icon Created", "Icon saved as:\n" + QDir::toNativeSeparators(icon));
    QFile file(icon);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // In the ICO layout the first directory entry starts at byte 6 with its width and height
    // bytes, where 0 stands for 256, so two zero bytes show a 256 × 256 entry.
    EXPECT_EQ(file.read(8).mid(6, 2), QByteArray(2, '\0'));
    EXPECT_EQ(window->document().button_states(), states);
    EXPECT_EQ(window->save_button->isEnabled(), states.save);
    EXPECT_EQ(window->undo_button->isEnabled(), states.undo);
    EXPECT_EQ(window->document().edited_image(), edited);
    EXPECT_EQ(window->document().history().size(), history);
}

// A folder sitting at an output's name makes the write fail; each tool's box must start with its
// own failure heading.
TEST_F(FileFlows, ExportAndIconFailuresShowTheToolsFailureText) {
    load();
    ASSERT_TRUE(QDir(dir.path()).mkdir("photo_exported.jpeg"));  // a folder where the file goes
    tab<ExportTab>().format_combo->setCurrentText("JPEG");
    tab<ExportTab>().export_format();
    ASSERT_NE(prompts->last(), nullptr);
    EXPECT_EQ(prompts->last()->title, "Error");
    EXPECT_TRUE(prompts->last()->text.startsWith("Export failed:\n"));

    ASSERT_TRUE(QDir(dir.path()).mkdir("photo_icon.ico"));
    tab<IconifyTab>().iconify_combo->setCurrentText("16x16");
    tab<IconifyTab>().generate_icon();
    EXPECT_EQ(prompts->last()->title, "Error");
    EXPECT_TRUE(prompts->last()->text.startsWith("Iconify failed:\n"));
    // The failed icon write must leave the folder at that name in place.
    EXPECT_TRUE(QFileInfo(dir.filePath("photo_icon.ico")).isDir());
}

// A write that fails half-way (as on a full disk) leaves the file of the earlier export whole.
TEST_F(FileFlows, ExportAndIconFailuresKeepTheEarlierFiles) {
    // A noisy picture, so that both encoded files come out larger than 64 bytes, which the checks
    // below require.
    load(test::generated(40, 30, [](int x, int y) {
        return QColor((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y) % 256);
    }));
    tab<ExportTab>().format_combo->setCurrentText("JPEG");
    tab<ExportTab>().export_format();
    tab<IconifyTab>().iconify_combo->setCurrentText("32x32");
    tab<IconifyTab>().generate_icon();
    // The first export and icon must have succeeded before their bytes are kept for comparison.
    ASSERT_TRUE(prompts->messages.empty() || prompts->last()->title != "Error");
    // Unlike the static helper, this one reads a name inside the temporary folder and fails the
    // test if the file cannot be opened.
    const auto bytes_of = [this](const char* name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    const QByteArray jpeg = bytes_of("photo_exported.jpeg");
    const QByteArray icon = bytes_of("photo_icon.ico");
    ASSERT_GT(jpeg.size(), 64);
    ASSERT_GT(icon.size(), 64);

    resize_to("20x15");  // other pixels, so that a partly written file would differ
    ASSERT_EQ(window->document().edited_image().size(), QSize(20, 15));
    prompts->messages.clear();
    {
        // Within this block the writes are made to fail part-way through test::FileSizeLimit,
        // which is set below the sizes of both earlier files; the limit holds only inside the
        // braces.
        test::FileSizeLimit limit(64);
        tab<ExportTab>().export_format();
        ASSERT_NE(prompts->last(), nullptr);
        EXPECT_EQ(prompts->last()->title, "Error");
        EXPECT_TRUE(prompts->last()->text.startsWith("Export failed:\n"))
            << prompts->last()->text.toStdString();
        tab<IconifyTab>().generate_icon();
        EXPECT_EQ(prompts->last()->title, "Error");
        EXPECT_TRUE(prompts->last()->text.startsWith("Iconify failed:\n"))
            << prompts->last()->text.toStdString();
    }
    // After the failures each earlier file must still hold its first bytes, not a truncated or
    // mixed version.
    EXPECT_EQ(bytes_of("photo_exported.jpeg"), jpeg);
    EXPECT_EQ(bytes_of("photo_icon.ico"), icon);
    // Exactly the source and the two earlier outputs remain, so no temporary or partial file was
    // left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({"photo.png", "photo_exported.jpeg", "photo_icon.ico"}))
        << "no half-written file beside them";
}

#ifdef Q_OS_UNIX
// The outputs own their names: a link there is replaced, the picture behind it never written;
// a second name of the source picture itself (a hard link) is refused.
TEST_F(FileFlows, ExportAndIconReplaceALinkAtTheirNameNeverTheSourceBehindIt) {
    // The source photo.png lives in the same folder as the outputs, so every output path can be
    // made into a link to it.
    const QString source = load();
    const QByteArray source_bytes = bytes_of(source);
    struct Output {
        const char* format;  // none: the icon
        const char* name;
        const char* failure;
    };
    // The last row has no format and so makes the 32 × 32 icon through write_output.
    const Output outputs[] = {{"PNG", "photo_exported.png", "Export failed:\n"},
                              {"JPEG", "photo_exported.jpeg", "Export failed:\n"},
                              {"BMP", "photo_exported.bmp", "Export failed:\n"},
                              {nullptr, "photo_icon.ico", "Iconify failed:\n"}};
    // The first round puts symbolic links at the output names, the second hard links to the
    // source.
    for (const bool hard_link : {false, true}) {
        for (const Output& output : outputs) {
            const QString path = dir.filePath(output.name);
            // Both kinds of link fail when something already exists at the name, so the previous
            // round's output is removed first.
            QFile::remove(path);
            if (hard_link) {
                // ::link is the POSIX hard link call; encodeName gives the paths in the file
                // system's local encoding.
                ASSERT_EQ(::link(QFile::encodeName(source).constData(),
                                 QFile::encodeName(path).constData()),
                          0);
            } else {
                ASSERT_TRUE(QFile::link(source, path));
            }
            // Cleared so that prompts->last() is this write's own box.
            prompts->messages.clear();
            write_output(output.format);
            ASSERT_NE(prompts->last(), nullptr) << output.name;
            // In both rounds the source's bytes must be unchanged after the write.
            EXPECT_EQ(bytes_of(source), source_bytes) << output.name << " hard: " << hard_link;
            if (hard_link) {
                // A hard link is the same file as the source, so the write is refused and the name
                // still shows the source's bytes.
                EXPECT_EQ(prompts->last()->text,
                          output.failure + QDir::toNativeSeparators(path) +
                              " is the source picture itself (the same file under another "
                              "name); it is never overwritten");
                EXPECT_EQ(bytes_of(path), source_bytes) << output.name;
            } else {
                // A symbolic link is replaced by a regular file with the new bytes, leaving the
                // picture it pointed to alone.
                EXPECT_EQ(prompts->last()->kind, "information")
                    << prompts->last()->text.toStdString();
                EXPECT_FALSE(QFileInfo(path).isSymLink()) << output.name;
                EXPECT_NE(bytes_of(path), source_bytes) << output.name;
            }
        }
    }
    EXPECT_EQ(QImage(source).size(), QSize(40, 30));
}
#endif

// When nothing can be written beside the source, each action says why and where, and the edit
// stays as it was, unsaved, for another try.
TEST_F(FileFlows, FailuresToWriteBesideTheSourceNameTheReasonAndTheFolder) {
    struct Situation {
        const char* what;
        QString stem;
        QString reason;
        std::function<void(const QString& folder)> after_loading;
        // Set for cases that a user with more rights (such as the superuser) can write through
        // anyway; those are skipped when a probe write succeeds.
        bool only_where_it_stops_this_user = false;
    };
    // The long stem leaves the source name at 254 characters, but the outputs add 13, 14 or 9 more
    // ("_edited_1.png", "_exported.jpeg", "_icon.ico"), past the 255-byte name limit of common
    // file systems.
    const std::vector<Situation> situations = {
        {"the folder was removed", "photo", "the folder does not exist",
         [](const QString& folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); }},
        {"the names are too long for the file system", QString(250, u'n'), "File name too long",
         [](const QString&) {}},
#ifdef Q_OS_UNIX
        {"the folder is read-only", "photo", "Permission denied",
         [](const QString& folder) {
             // Read and search rights only, no write right, for the folder's owner.
             ASSERT_TRUE(
                 QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadUser | QFileDevice::ExeUser));
         },
         true},
#endif
    };
    int number = 0;
    for (const Situation& situation : situations) {
        // Each situation gets its own folder (folder1, folder2, …), so a removed or locked folder
        // does not disturb the next one.
        const QString folder = dir.filePath(QStringLiteral("folder%1").arg(++number));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString source =
            test::write_image(dir, QFileInfo(folder).fileName() + "/" + situation.stem + ".png",
                              test::solid(8, 6, Qt::red));
        ASSERT_TRUE(window->load_input_image(source)) << situation.what;
        resize_to("5x5");
        // The edit and history are taken before the folder is spoiled, so the failures can be
        // shown to leave them unchanged.
        const QImage edited = window->document().edited_image();
        const size_t history = window->document().history().size();
        situation.after_loading(folder);
        QFile probe(folder + "/probe");
        // The probe only matters for the flagged case; any other situation goes straight to the
        // writes.
        if (situation.only_where_it_stops_this_user && probe.open(QIODevice::WriteOnly)) {
            // The superuser writes anyway.
            probe.remove();
            // Write access is given back so the temporary folder can be removed when the test
            // ends.
            QFile::setPermissions(
                folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            std::cout << "[ SKIPPED  ] " << situation.what << ": this user writes there anyway\n";
            continue;
        }

        // The whole box text is checked: heading, the file name the action would have used, the
        // folder and the reason, with the document still dirty and unchanged.
        const auto expect_failure = [&](const QString& heading, const QString& name) {
            ASSERT_NE(prompts->last(), nullptr) << situation.what;
            EXPECT_EQ(prompts->last()->title, "Error");
            EXPECT_EQ(prompts->last()->text,
                      heading + ":\nCannot save " + name + " in the folder " +
                          QDir::toNativeSeparators(folder) + ": " + situation.reason)
                << situation.what;
            EXPECT_TRUE(window->document().is_dirty()) << situation.what;
            EXPECT_TRUE(window->save_button->isEnabled()) << situation.what;
            EXPECT_EQ(window->document().edited_image(), edited) << situation.what;
            EXPECT_EQ(window->document().history().size(), history) << situation.what;
        };
        prompts->messages.clear();
        window->save_edited_image();
        // Nothing has been saved in this folder yet, so the save would have used the first number.
        expect_failure("Could not save image", situation.stem + "_edited_1.png");
        write_output("JPEG");
        expect_failure("Export failed", situation.stem + "_exported.jpeg");
        write_output(nullptr);
        expect_failure("Iconify failed", situation.stem + "_icon.ico");
        // Restores the owner's write right so the temporary folder can be cleaned up; for the
        // removed folder this call has nothing to change.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

}  // namespace
}  // namespace vexlora

namespace vexlora {
namespace {

// Closing the window while a file is being written waits for the write and its box, then
// closes (a noisy picture, so the encoding outlasts the close asked for as it starts).
TEST_F(FileFlows, ClosingDuringASaveClosesOnceTheSaveAndItsBoxAreDone) {
    // A 1200 × 1200 noisy picture makes the PNG encoding long enough for the close to arrive while
    // it runs.
    load(test::generated(1200, 1200, [](int x, int y) {
        return QColor((x * 37 + y * 91) % 256, (x * x + y) % 256, (x ^ y) % 256);
    }));
    // A mirror edit makes the document dirty, so the save has something to write.
    test::apply_edit(*window, "Painting", "Paint failed",
                     [](const QImage& in) { return in.mirrored(); });
    window->show();
    // The window must be shown and exposed for close() and isVisible() to reflect a real window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    bool asked_while_saving = false;
    // A zero-delay timer fires only once control reaches an event loop; expecting it to see the
    // runner busy shows the save keeps events flowing while it writes.
    QTimer::singleShot(0, window.get(), [this, &asked_while_saving] {
        asked_while_saving = window->busy_runner().is_busy();
        window->close();
    });
    window->save_edited_image();
    EXPECT_TRUE(asked_while_saving);
    ASSERT_NE(prompts->last(), nullptr);
    EXPECT_EQ(prompts->last()->title, "Saved");
    EXPECT_FALSE(window->document().is_dirty());
    // The window must hide within two seconds once the save and its "Saved" box have finished.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 2000));
}

using test::click_cancel_when_shown;

// Every edit behind the progress dialog can be cancelled; the resampler stops between rows, and
// the document is as it was (a resize to one column of a hundred million rows runs for minutes).
TEST_F(FileFlows, CancellingALongResizeLeavesTheDocumentAsItWas) {
    load();
    // This resize makes the document dirty and gives it one snapshot, the state the cancelled
    // resize must leave behind.
    resize_to("20x10");
    const QImage before = window->document().edited_image();
    window->show();
    // Arms a click on the progress dialog's cancel button for when the dialog appears.
    click_cancel_when_shown();
    // Unlike the sizes refused above, this one starts running, and runs long enough to be
    // cancelled.
    resize_to("1x100000000");
    EXPECT_EQ(window->document().edited_image(), before);
    EXPECT_EQ(window->document().history().size(), 1u);
    EXPECT_TRUE(window->document().is_dirty());
    // A cancel shows no box, and the runner must be idle again afterwards.
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_FALSE(window->busy_runner().is_busy());
}

}  // namespace
}  // namespace vexlora
