/*
 * Drives the main window and its helpers through Qt events and direct calls, checking what the
 * user sees and what the document holds afterwards. WindowTest builds on the window fixture, whose
 * `window`, `prompts` and `dir` every fixture test shares: pictures are written into `dir`, loaded
 * through `load_input_image`, a browse or a drop, then edited with `edit_to` or
 * `test::apply_edit`. Message boxes and file dialogs go to the fake prompts, which record each
 * call and answer from queued replies. The free-standing tests cover the busy runner, click
 * feedback, preview scaling and asset lookup.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

#ifdef VEXLORA_HAVE_QPA
#include <qpa/qwindowsysteminterface.h>
#endif

#include "core/cancellation.h"
#include "support/fake_prompts.h"
#include "support/fixtures.h"
#include "support/picture_encoders.h"
#include "support/scoped_base_dir.h"
#include "support/scoped_state.h"
#include "support/window_fixture.h"
#include "ui/shell/assets.h"
#include "ui/shell/busy_runner.h"
#include "ui/shell/click_feedback.h"
#include "ui/shell/main_window.h"
#include "ui/shell/previews.h"
#include "ui/shell/qt_prompts.h"
#include "ui/shell/theme.h"

namespace vexlora {
namespace {

// Adds small helpers to the window fixture; each test starts from the fixture's freshly built
// window.
class WindowTest : public ::testing::Test, protected test::WindowFixture {
  protected:
    // Writes a solid picture into the test folder and returns its path. The default colour (40,
    // 80, 120) is the one the tests expect back after an undo or reset.
    QString photo(const QString& name, QColor colour = QColor(40, 80, 120), QSize size = {30, 20}) {
        return test::write_image(dir, name, test::solid(size.width(), size.height(), colour));
    }

    // Reports save, undo, clear and reset in that order, matching the braces in the expectations.
    // For example, {false, false, true, true} means a picture is loaded but nothing differs from
    // it yet.
    ButtonStates buttons() const {
        return {window->save_button->isEnabled(), window->undo_button->isEnabled(),
                window->clear_button->isEnabled(), window->reset_button->isEnabled()};
    }

    // Calls the window's own handler, as a drop on it would.
    void drop(QMimeData* data) {
        // The event does not own `data`, so the caller deletes it after the drop.
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // QWidget::event is protected while QObject::event is public; calling through the base
        // pointer still dispatches to the window's override.
        static_cast<QObject*>(window.get())->event(&event);
    }
};

// The 600 × 400 preview label is the same box the Previews tests scale pictures into.
TEST_F(WindowTest, StartsEmptyWithEveryBottomButtonDisabled) {
    EXPECT_EQ(window->windowTitle(), "Vexlora");
    EXPECT_EQ(window->size(), QSize(1250, 800));
    EXPECT_EQ(window->preview_original_label->text(), "No image");
    EXPECT_EQ(window->preview_edited_label->text(), "No edits");
    EXPECT_EQ(window->preview_original_label->size(), QSize(600, 400));
    EXPECT_EQ(buttons(), (ButtonStates{false, false, false, false}));
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_TRUE(window->testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(WindowTest, ButtonsFollowLoadEditUndoResetAndRemoval) {
    ASSERT_TRUE(window->load_input_image(photo("a.png")));
    EXPECT_EQ(buttons(), (ButtonStates{false, false, true, true}));
    EXPECT_FALSE(window->preview_original_label->pixmap().isNull());
    EXPECT_TRUE(window->preview_original_label->text().isEmpty());

    // One edit enables save and undo on top of the clear and reset that a load enables.
    edit_to(QColor(1, 2, 3));
    EXPECT_EQ(buttons(), (ButtonStates{true, true, true, true}));
    EXPECT_EQ(window->document().edited_image().pixelColor(0, 0), QColor(1, 2, 3));

    // Undoing the only edit returns the original colour, so save is disabled again.
    window->undo_button->click();
    EXPECT_EQ(buttons(), (ButtonStates{false, false, true, true}));
    EXPECT_EQ(window->document().edited_image().pixelColor(0, 0), QColor(40, 80, 120));

    // Two edits, then a reset: the edited picture equals the original, however many edits came
    // before.
    edit_to(QColor(1, 2, 3));
    edit_to(QColor(4, 5, 6));
    window->reset_button->click();
    EXPECT_EQ(buttons(), (ButtonStates{false, false, true, true}));
    EXPECT_EQ(window->document().edited_image(), window->document().original_image());

    // Clearing empties the previews, the path field and every button, without asking first.
    window->clear_button->click();
    EXPECT_EQ(buttons(), (ButtonStates{false, false, false, false}));
    EXPECT_EQ(window->preview_original_label->text(), "No image");
    EXPECT_EQ(window->preview_edited_label->text(), "No edits");
    EXPECT_TRUE(window->preview_edited_label->pixmap().isNull());
    EXPECT_TRUE(window->input_line->text().isEmpty());
    EXPECT_TRUE(prompts->messages.empty());
}

TEST_F(WindowTest, AFailedLoadLeavesEverythingAsItWas) {
    ASSERT_TRUE(window->load_input_image(photo("a.png")));
    edit_to(QColor(1, 2, 3));
    const QString shown = window->input_line->text();
    // Starts with the PNG signature followed by junk, so it looks like a PNG but cannot be
    // decoded.
    const QString broken = test::write_bytes(dir, "broken.png", "\x89PNG\r\n\x1a\n garbage");

    EXPECT_FALSE(window->load_input_image(broken));
    ASSERT_NE(prompts->last(), nullptr);
    EXPECT_EQ(prompts->last()->kind, "critical");
    EXPECT_EQ(prompts->last()->title, "Error");
    EXPECT_TRUE(prompts->last()->text.startsWith("Could not open image:\n"));
    EXPECT_EQ(window->input_line->text(), shown);
    // The single edit made before the failed load is still in the history and still unsaved.
    EXPECT_EQ(window->document().history().size(), 1u);
    EXPECT_TRUE(window->document().is_dirty());
    EXPECT_EQ(window->document().edited_image().pixelColor(0, 0), QColor(1, 2, 3));
}

// The file carries a .png name but holds SVG markup, so the refusal goes by content, not by
// extension, and the earlier picture stays current.
TEST_F(WindowTest, AnSvgDrawingIsRefusedAsAFormatNotSupported) {
    const QString picture = photo("a.png");
    ASSERT_TRUE(window->load_input_image(picture));
    const QString drawing = test::write_bytes(
        dir, "drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    EXPECT_FALSE(window->load_input_image(drawing));
    ASSERT_NE(prompts->last(), nullptr);
    EXPECT_TRUE(prompts->last()->text.startsWith("Could not open image:\n"))
        << prompts->last()->text.toStdString();
    EXPECT_TRUE(prompts->last()->text.contains("SVG drawings are not a supported format"))
        << prompts->last()->text.toStdString();
    EXPECT_EQ(window->document().current_image_path(), picture);
}

// The decoding runs on the busy runner: the window's event loop goes on meanwhile (a noisy
// picture, so the decoding outlasts the first turn of the loop), and the document changes
// only once the picture is in.
TEST_F(WindowTest, LoadingDecodesOnTheBusyRunner) {
    const QString large = test::write_image(
        dir, "large.png", test::generated(1500, 1500, [](int x, int y) {
            return QColor((x * 37 + y * 91) % 256, (x * x + y) % 256, (x ^ y) % 256);
        }));
    bool busy_while_loading = false;
    // Starts as true so that the later check also fails if the timer never ran.
    bool loaded_while_busy = true;
    // A zero-delay timer fires on the first turn of the event loop that runs while the load is
    // still going, recording the state at that moment.
    QTimer::singleShot(0, window.get(), [this, &busy_while_loading, &loaded_while_busy] {
        busy_while_loading = window->busy_runner().is_busy();
        loaded_while_busy = window->document().is_loaded();
    });
    ASSERT_TRUE(window->load_input_image(large));
    EXPECT_TRUE(busy_while_loading);
    EXPECT_FALSE(loaded_while_busy);
    // The document only holds the picture once the load has returned.
    EXPECT_EQ(window->document().original_image().size(), QSize(1500, 1500));
}

// The new picture replaces the old one and its edits: the buttons go back to the just-loaded state
// and no prompt is shown.
TEST_F(WindowTest, LoadingAnotherPictureDiscardsEditsWithoutAsking) {
    ASSERT_TRUE(window->load_input_image(photo("a.png")));
    edit_to(QColor(1, 2, 3));
    ASSERT_TRUE(window->load_input_image(photo("b.png", QColor(200, 0, 0))));
    EXPECT_EQ(buttons(), (ButtonStates{false, false, true, true}));
    EXPECT_EQ(window->document().edited_image().pixelColor(0, 0), QColor(200, 0, 0));
    EXPECT_TRUE(window->input_line->text().endsWith("b.png"));
    EXPECT_TRUE(prompts->messages.empty());
}

TEST_F(WindowTest, BrowseLoadsTheChosenFileAndCancelDoesNothing) {
    // The first answer is empty, which the window treats as a cancelled dialog; the second is the
    // path chosen through the button.
    prompts->file_answers = {QString(), photo("chosen.png")};
    window->browse_input();
    EXPECT_FALSE(window->document().is_loaded());
    window->browse_button->click();
    EXPECT_TRUE(window->document().is_loaded());
    // A direct browse_input call and a click on the browse button both open the dialog with the
    // same caption.
    EXPECT_EQ(prompts->file_captions,
              (std::vector<QString>{"Select an Image File", "Select an Image File"}));
}

// The written formats' entry stays first; the second lists every format that opens, the ones
// read through their own libraries among them.
TEST_F(WindowTest, TheOpenDialogOffersEveryPictureFormatAfterTheWrittenOnes) {
    window->browse_input();
    ASSERT_EQ(prompts->file_filters.size(), 1u);
    // The filter is a single string whose entries are separated by ";;".
    const QStringList entries = prompts->file_filters.front().split(QStringLiteral(";;"));
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0], "Images (*.png *.jpg *.jpeg *.bmp)");
    ASSERT_TRUE(entries[1].startsWith("All Pictures (")) << entries[1].toStdString();
    // "All Pictures (" is 14 characters; mid(14) skips it and chopped(1) drops the closing
    // bracket, leaving the space-separated patterns.
    const QStringList patterns = entries[1].mid(14).chopped(1).split(u' ');
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif", "*.tiff", "*.webp",
                                "*.heic", "*.heif", "*.avif", "*.jxl"}) {
        EXPECT_TRUE(patterns.contains(QString::fromLatin1(pattern))) << pattern;
    }
    // SVG stays out of the list, in line with its refusal when loading.
    EXPECT_FALSE(patterns.contains("*.svg"));
    EXPECT_EQ(entries.back(), "All Files (*)");
}

// Both open dialogs start on "All Pictures", an entry of their filter, so a HEIC, AVIF, JPEG XL
// or WebP photo is listed at once; the entries keep their order.
TEST_F(WindowTest, BothOpenDialogsStartOnAllPictures) {
    window->browse_input();
    // The second recorded dialog comes from the background tab's button, clicked after a picture
    // has been loaded.
    window->load_input_image(photo("photo.png"));
    test::button_named(window->tabs, QStringLiteral("Replace Background Image"))->click();
    ASSERT_EQ(prompts->file_filters.size(), 2u);
    ASSERT_EQ(prompts->selected_file_filters.size(), 2u);
    // Both dialogs get the same filter layout, and each starts on its second entry.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(prompts->file_captions[i].toStdString());
        const QStringList entries = prompts->file_filters[i].split(QStringLiteral(";;"));
        EXPECT_EQ(entries[0], "Images (*.png *.jpg *.jpeg *.bmp)");
        ASSERT_GE(entries.size(), 2);
        EXPECT_EQ(prompts->selected_file_filters[i], entries[1]);
        EXPECT_TRUE(entries[1].startsWith("All Pictures (")) << entries[1].toStdString();
        EXPECT_TRUE(entries[1].contains("*.heic") && entries[1].contains("*.webp"));
    }
}

// Qt's own file dialog, as the program opens it, shows the entry it is asked to start on.
TEST(QtPrompts, TheOpenDialogStartsOnTheEntryAskedFor) {
    const QString filter = QStringLiteral("Images (*.png);;All Pictures (*.png *.heic);;All (*)");
    QString started_on;
    // A timer without a context object fires inside the dialog's own modal loop; rejecting the
    // dialog there makes open_file return an empty string.
    QTimer::singleShot(0, [&started_on] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        started_on = dialog->selectedNameFilter();
        dialog->reject();
    });
    QtPrompts prompts;
    const QString chosen = prompts.open_file(nullptr, QStringLiteral("Open"), QDir::tempPath(),
                                             filter, QStringLiteral("All Pictures (*.png *.heic)"));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(started_on, QStringLiteral("All Pictures (*.png *.heic)"));
}

// A picture whose left half is opaque red and whose right half is fully transparent, so both
// colour and alpha are checked after each decoder.
TEST_F(WindowTest, HeicAvifAndJpegXlPhotosOpenInTheWindow) {
    QImage picture(24, 16, QImage::Format_RGBA8888);
    picture.fill(QColor(200, 40, 60, 255));
    for (int x = 12; x < 24; ++x) {
        for (int y = 0; y < 16; ++y) {
            picture.setPixelColor(x, y, QColor(0, 0, 0, 0));
        }
    }
    const std::vector<std::pair<QString, QByteArray>> files = {
        {"photo.heic", test::encode_heif(picture, {test::HeifCodec::Hevc, false})},
        {"photo.avif", test::encode_heif(picture, {test::HeifCodec::Av1, true})},
        {"photo.jxl", test::encode_jxl(picture)},
    };
    // Each file is written under its own extension and loaded into the same window in turn,
    // replacing the previous one.
    for (const auto& [name, bytes] : files) {
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(window->load_input_image(path)) << name.toStdString();
        const QImage opened = window->document().edited_image();
        EXPECT_EQ(opened.size(), QSize(24, 16));
        const QColor left = opened.pixelColor(4, 8);
        // A margin of 6 allows for lossy encoding; alpha is compared exactly.
        EXPECT_NEAR(left.red(), 200, 6) << name.toStdString();
        EXPECT_NEAR(left.green(), 40, 6) << name.toStdString();
        EXPECT_EQ(left.alpha(), 255);
        EXPECT_EQ(opened.pixelColor(20, 8).alpha(), 0) << name.toStdString();
    }
}

// A remote URL and plain text are both ignored; of two local files only the first is loaded.
TEST_F(WindowTest, DropLoadsTheFirstLocalFileOnly) {
    auto* remote = new QMimeData;
    remote->setUrls({QUrl("https://example.org/cat.png")});
    drop(remote);
    EXPECT_FALSE(window->document().is_loaded());

    auto* none = new QMimeData;
    none->setText("not a url");
    drop(none);
    EXPECT_FALSE(window->document().is_loaded());

    auto* files = new QMimeData;
    files->setUrls(
        {QUrl::fromLocalFile(photo("first.png")), QUrl::fromLocalFile(photo("second.png"))});
    drop(files);
    EXPECT_TRUE(window->document().current_image_path().endsWith("first.png"))
        << window->document().current_image_path().toStdString() << " " << prompts->messages.size();
    // The drop events never took ownership of the MIME data.
    delete remote;
    delete none;
    delete files;
}

// Acceptance depends on the data carrying URLs, not on the file existing: /tmp/x.png is never
// written.
TEST_F(WindowTest, DragEnterAcceptsOnlyUrls) {
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile("/tmp/x.png")});
    QDragEnterEvent accepted(QPoint(5, 5), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &accepted);
    EXPECT_TRUE(accepted.isAccepted());
}

// The tool's function throws inside apply_edit, which returns false and shows the tool's failure
// title joined to the exception text by ":\n".
TEST_F(WindowTest, AFailedEditKeepsTheSnapshotAndShowsTheToolsText) {
    ASSERT_TRUE(window->load_input_image(photo("a.png")));
    const bool ok =
        test::apply_edit(*window, "Painting", "Paint failed",
                         [](const QImage&) -> QImage { throw std::runtime_error("no paint"); });
    EXPECT_FALSE(ok);
    ASSERT_NE(prompts->last(), nullptr);
    EXPECT_EQ(prompts->last()->text, "Paint failed:\nno paint");
    // The snapshot taken before the edit stays in the history, so undo is enabled while save is
    // not, since the picture did not change.
    EXPECT_EQ(buttons(), (ButtonStates{false, true, true, true}));
    // Undoing that snapshot leaves the document clean.
    window->undo_last_change();
    EXPECT_FALSE(window->document().is_dirty());
}

// Whether a button ever showed the click feedback, however soon its timer put the style back.
class FlashSeen : public QObject {
  public:
    explicit FlashSeen(QPushButton* button) : button_(button) { button->installEventFilter(this); }
    // Set once the flash style has been seen on the watched button and never cleared.
    bool seen = false;

  protected:
    // Returns false so that every event still reaches the button; this filter only observes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::StyleChange &&
            button_->styleSheet() == QLatin1String(FLASH_STYLE)) {
            seen = true;
        }
        return false;
    }

  private:
    // Not owned; the filter must not outlive the button.
    QPushButton* button_;
};

TEST_F(WindowTest, ShortcutsActLikeAClickAndDoNothingWhenDisabled) {
    window->show();
    window->activateWindow();  // window shortcuts reach only the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->tabs->setFocus();  // not a text field, which would take Ctrl+Z for itself
    FlashSeen disabled_flash(window->undo_button);
    // With undo disabled, the shortcut neither shows a box nor flashes nor changes the history.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);  // disabled: nothing
    EXPECT_EQ(prompts->last(), nullptr) << "no box, not even \"No Image\"";
    EXPECT_FALSE(disabled_flash.seen);
    EXPECT_TRUE(window->document().history().empty());
    ASSERT_TRUE(window->load_input_image(photo("a.png")));
    edit_to(QColor(1, 2, 3));
    FlashSeen enabled_flash(window->undo_button);
    // Undo is enabled now, so the shortcut undoes the only edit, emptying the history, and flashes
    // the button as a click would.
    test::press_in_window(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(window->document().history().empty());
    EXPECT_TRUE(enabled_flash.seen);
}

// The second flash must keep the style from before the first one, not the flash style it finds on
// the button.
TEST(ClickFeedback, RestoresTheStyleFromBeforeTheFirstOfOverlappingFlashes) {
    QPushButton button("b");
    button.setStyleSheet("color: red;");
    flash_button(&button);
    EXPECT_EQ(button.styleSheet(), QLatin1String(FLASH_STYLE));
    // The flash's timer is a child of the button, which is how the test finds it.
    const auto* timer = button.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // Part of the flash passes without an event loop, so the timer cannot fire meanwhile.
    QThread::msleep(60);
    const int remaining = timer->remainingTime();
    ASSERT_TRUE(timer->isActive());
    flash_button(&button);  // while it runs: the remembered style stays "color: red;"
    // A restarted timer has more time left than the 60 ms-old one had.
    EXPECT_GT(timer->remainingTime(), remaining) << "the second click restarts the 180 ms";
    EXPECT_EQ(button.styleSheet(), QLatin1String(FLASH_STYLE));
    // Gives the restore up to one second to run through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&button] { return button.styleSheet() == "color: red;"; }, 1000))
        << button.styleSheet().toStdString();
}

// A style set by the button's action while the flash runs must survive the flash's end.
TEST(ClickFeedback, LeavesAStyleThatTheActionSetMeanwhile) {
    QPushButton button("b");
    flash_button(&button);
    button.setStyleSheet("background-color: #0040AA;");
    const auto* timer = button.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    QTRY_VERIFY(!timer->isActive());  // the flash has ended
    // Runs anything the timer's end may still have queued before checking the style.
    QCoreApplication::processEvents();
    EXPECT_EQ(button.styleSheet(), "background-color: #0040AA;");
}

TEST(Previews, FitTheBoxKeepingTheAspectRatio) {
    struct Case {
        QSize image;
        QSize expected;
    };
    // Worked cases for a 600 × 400 box: 60×40 grows tenfold; 1200×200 is limited by width at 0.5,
    // giving 600×100; 4000×3000 is limited by height at 400/3000, 533.3 truncated to 533; 10×1000
    // at 0.4 gives 4×400.
    for (const Case& c : {Case{{60, 40}, {600, 400}}, Case{{1200, 200}, {600, 100}},
                          Case{{4000, 3000}, {533, 400}}, Case{{10, 1000}, {4, 400}}}) {
        const QPixmap pixmap = image_to_qpixmap(
            test::solid(c.image.width(), c.image.height(), Qt::red), QSize(600, 400));
        EXPECT_EQ(pixmap.size(), c.expected) << c.image.width() << "x" << c.image.height();
    }
}

TEST(Previews, HighDensityScreensGetMorePixels) {
    // At density 2 the box becomes 1200 × 800 device pixels: 4000×3000 at 800/3000 gives 1066.7,
    // truncated to 1066, and dividing by 2 gives the 533×400 layout size.
    const QPixmap pixmap = image_to_qpixmap(test::solid(4000, 3000, Qt::red), QSize(600, 400), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(1066, 800));
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(533, 400));
}

// On a worker thread: until the condition holds, or five seconds at most.
template <typename Condition>
void wait_for(const Condition& condition) {
    // Polls every 10 ms and gives up silently after 5000 ms; a timeout shows up only in the
    // caller's later expectations.
    for (int waited = 0; !condition() && waited < 5000; waited += 10) {
        QThread::msleep(10);
    }
}

// Reads the flag atomically, since the GUI thread sets it while a worker waits.
void wait_for(const std::atomic<bool>& flag) {
    wait_for([&flag] { return flag.load(); });
}

#ifdef VEXLORA_HAVE_QPA
// Queues a click with the window system, as a real mouse does (QTest delivers at once).
void queue_click(QWidget* target) {
    // The window's native handle is the target that the window-system events are posted to.
    QWindow* handle = target->window()->windowHandle();
    // The button's centre in window coordinates, then in screen coordinates, as the mouse event
    // needs both.
    const QPointF local = target->mapTo(target->window(), target->rect().center());
    const QPointF global = handle->mapToGlobal(local.toPoint());
    using System = QWindowSystemInterface;
    // Asynchronous delivery puts press and release in the window-system queue, so they reach
    // widgets only when an event loop runs.
    System::handleMouseEvent<System::AsynchronousDelivery>(
        handle, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    System::handleMouseEvent<System::AsynchronousDelivery>(
        handle, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

// Input made while a computation runs is discarded, as under any modal dialog; it is not held
// back and carried out once the result arrives.
TEST_F(WindowTest, ClicksDuringAComputationAreDiscardedNotDeferred) {
    ASSERT_TRUE(window->load_input_image(photo("a.png")));
    edit_to(QColor(5, 5, 5));  // so that "Undo Last Change" is enabled during the next edit
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QColor result(9, 9, 9);
    std::atomic<bool> queued{false};
    // Fires while the edit's worker is still waiting, queueing a click on undo and one on the tab
    // bar.
    QTimer::singleShot(50, window.get(), [this, &queued] {
        EXPECT_TRUE(window->undo_button->isEnabled());
        queue_click(window->undo_button);
        queue_click(window->tabs->tabBar());
        queued = true;
    });
    // The worker holds until the clicks are queued, then sleeps so that the window's busy loop has
    // taken them before the result comes.
    test::apply_edit(*window, "Painting", "Paint failed", [result, &queued](const QImage& in) {
        wait_for(queued);
        QThread::msleep(200);  // time for the waiting window to take the queued input
        return test::solid(in.width(), in.height(), result);
    });
    QTest::qWait(100);  // whatever input was held back would arrive now

    EXPECT_EQ(window->document().edited_image().pixelColor(0, 0), result);
    // Two entries, the earlier edit and this one, show that the queued undo never ran; tab 0 shows
    // the tab bar click was dropped too.
    EXPECT_EQ(window->document().history().size(), 2u);
    EXPECT_EQ(window->tabs->currentIndex(), 0);
}
#endif

// The same check with QTest, which delivers the click and the key at once instead of queueing
// them.
TEST_F(WindowTest, ClicksOnTheWindowDuringAComputationDoNothing) {
    ASSERT_TRUE(window->load_input_image(photo("a.png")));
    edit_to(QColor(5, 5, 5));  // so that "Undo Last Change" is enabled during the next edit
    const QColor result(9, 9, 9);
    std::atomic<bool> clicked{false};
    QTimer::singleShot(50, window.get(), [this, &clicked] {
        QTest::mouseClick(window->undo_button, Qt::LeftButton);
        // The right arrow on the tab bar would move to the next tab if the key were taken.
        QTest::keyClick(window->tabs->tabBar(), Qt::Key_Right);
        clicked = true;
    });
    test::apply_edit(*window, "Painting", "Paint failed", [result, &clicked](const QImage& in) {
        wait_for(clicked);
        return test::solid(in.width(), in.height(), result);
    });
    QTest::qWait(50);
    EXPECT_EQ(window->document().edited_image().pixelColor(0, 0), result);
    EXPECT_EQ(window->document().history().size(), 2u);
    EXPECT_EQ(window->tabs->currentIndex(), 0);
}

// Only the progress dialog's own controls take input while cancellable work runs.
TEST(BusyRunner, TheProgressDialogsOwnControlsStillAct) {
    QWidget window;
    BusyRunner runner(&window);
    std::atomic<int> clicks{0};
    // Looks for the dialog until it shows, however late a loaded machine shows it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&clicks, &poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(top);
            if (dialog && dialog->isVisible()) {
                poll.stop();
                auto* control = new QPushButton(QStringLiteral("Control"), dialog);
                control->show();
                QObject::connect(control, &QPushButton::clicked, [&clicks] { ++clicks; });
                QTest::mouseClick(control, Qt::LeftButton);
                return;
            }
        }
    });
    poll.start(20);
    // Only a cancellable run's dialog has controls of its own; a plain run's takes no input.
    runner.run_cancellable(
        "Working", [&clicks](Cancellation&) { wait_for([&clicks] { return clicks > 0; }); });
    // The worker could only finish early because that click went through during the run.
    EXPECT_EQ(clicks, 1);
}

// A window manager cuts a title that does not fit beside its buttons ("Remov…round"): the
// progress dialog leaves its title, in a title bar's bold, that room and more, and shows its
// label whole, the cancelling note included.
TEST(BusyRunner, TheProgressDialogIsWideEnoughForItsTitleAndText) {
    QWidget window;
    // The theme's style sheet is set on the parent so the dialog is measured with the program's
    // styling.
    window.setStyleSheet(neon_theme_style_sheet());
    BusyRunner runner(&window);
    constexpr int TITLE_BAR_BUTTONS = 150;  // icon, minimise, maximise, close and their padding
    for (const char* operation : {"Removing background", "Loading image", "Resizing"}) {
        SCOPED_TRACE(operation);
        std::atomic<bool> seen{false};
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&seen, &poll, &runner, operation] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(top);
                if (dialog && dialog->isVisible()) {
                    poll.stop();
                    QFont bold = dialog->font();
                    bold.setBold(true);
                    const QString title = QString::fromLatin1(operation);
                    // The title, measured in bold, plus room for the title bar's buttons must fit
                    // in the dialog's width.
                    EXPECT_GE(dialog->width(),
                              QFontMetrics(bold).horizontalAdvance(title) + TITLE_BAR_BUTTONS);
                    runner.cancel();  // the label then names the cancelling too
                    QCoreApplication::processEvents();
                    // Every label, including the one whose text now names the cancelling, must be
                    // at least as wide as its text.
                    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                        EXPECT_GE(label->width(),
                                  label->fontMetrics().horizontalAdvance(label->text()));
                    }
                    seen = true;
                }
            }
        });
        poll.start(20);
        // The worker ignores its Cancellation and ends once the checks are done; because cancel
        // was asked for meanwhile, run_cancellable throws Cancelled.
        EXPECT_THROW(
            runner.run_cancellable(
                operation, [&seen](Cancellation&) { wait_for([&seen] { return seen.load(); }); }),
            Cancelled);
        EXPECT_TRUE(seen);
    }
}

// The worker waits for five timer ticks, which only happen if the GUI thread keeps running its
// event loop during run.
TEST(BusyRunner, KeepsTheEventLoopRunningWhileWorkRuns) {
    QWidget window;
    BusyRunner runner(&window);
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    int result = 0;
    // The work ends only once the GUI thread has run its timer meanwhile (or after 5 s).
    runner.run("Working", [&result, &ticks] {
        wait_for([&ticks] { return ticks.load() >= 5; });
        result = 42;
    });
    // The result shows that run returns only after the work has finished.
    EXPECT_EQ(result, 42);
    EXPECT_GE(ticks.load(), 5);
    EXPECT_FALSE(runner.is_busy());
}

// An exception thrown on the worker reaches the caller of run, on the GUI thread.
TEST(BusyRunner, RethrowsTheWorkersFailureOnTheCallingThread) {
    QWidget window;
    BusyRunner runner(&window);
    EXPECT_THROW(runner.run("Working", [] { throw std::runtime_error("boom"); }),
                 std::runtime_error);
}

}  // namespace
}  // namespace vexlora

namespace vexlora {
namespace {

TEST(Assets, ProgramDirectoryIsTheRunningProgramsFolder) {
    // The folder must be absolute, already canonical, and hold the running program's file.
    const QString directory = locate_program_directory();
    EXPECT_TRUE(QFileInfo(directory).isAbsolute());
    EXPECT_EQ(directory, QFileInfo(directory).canonicalFilePath());
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(QFileInfo::exists(QDir(directory).filePath(program))) << directory.toStdString();
}

// Assets are looked up beside the program at run time; each is optional.
TEST(Assets, PresentIconsAreUsedAndMissingOrBrokenOnesAreSkipped) {
    // A browse icon, a 160 × 80 app picture and a logo file that holds no picture are written into
    // a temporary folder.
    QTemporaryDir dir;
    test::write_image(dir, ICON_BROWSE, test::solid(30, 30, Qt::blue));
    test::write_image(dir, VEXLORA_ICON_PATH, test::solid(160, 80, Qt::green));
    test::write_bytes(dir, LOGO_PATH, "not a picture");
    // Kept in an optional so the base folder can be restored right after the window is built,
    // showing that assets are read during construction.
    std::optional<test::ScopedBaseDir> assets_here(std::in_place, dir.path());
    WindowServices services;
    services.prompts = std::make_shared<test::FakePrompts>();
    AdvancedVexlora window(services);
    assets_here.reset();

    EXPECT_FALSE(window.browse_button->icon().isNull());
    EXPECT_EQ(window.browse_button->iconSize(), QSize(30, 30));
    // No undo icon was written, so that button has none.
    EXPECT_TRUE(window.undo_button->icon().isNull());
    std::vector<QSize> header_pictures;
    // Collects the pictures of every label except the two previews.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull() && label != window.preview_original_label &&
            label != window.preview_edited_label) {
            header_pictures.push_back(label->pixmap().size());
        }
    }
    // The app picture fits 80 × 80 keeping its shape; the broken logo leaves its label empty.
    EXPECT_EQ(header_pictures, (std::vector<QSize>{QSize(80, 40)}));
}

}  // namespace
}  // namespace vexlora
