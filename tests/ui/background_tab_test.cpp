// The "Background Editor" tab's actions through the window, with a fake segmentation component
// whose alpha is known: the left half of the picture is the subject, the right half the background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "core/cancellation.h"
#include "imaging/gaussian_blur.h"
#include "segmentation/isnet_segmenter.h"
#include "segmentation/kept_mask.h"
#include "support/cancel_progress.h"
#include "support/scoped_state.h"
#include "support/window_fixture.h"
#include "tools/background.h"
#include "ui/shell/busy_runner.h"
#include "ui/shell/preview_view.h"
#include "ui/tabs/background_tab.h"

namespace vexlora {
namespace {

// The outcomes the fake can give. A test sets one through `result` before it calls a tab action.
enum class FakeResult { LeftHalfSubject, WrongSize, NotAPicture, Fails, WaitsForCancel };

// A segmentation component whose answer is known. It counts its calls and, by `result`, returns a
// narrower picture, a null image, throws, waits for a cancellation, or returns the picture with
// alpha 255 on the left half and 0 on the right.
class FakeSegmenter : public ForegroundSegmenter {
  public:
    // Read on each call, so a test can change the outcome between actions on the same window.
    FakeResult result = FakeResult::LeftHalfSubject;
    // Atomic, so increments and reads need no lock whichever thread runs the call.
    std::atomic<int> calls{0};

    QImage cut_out_foreground(const QImage& picture, Cancellation* cancel) override {
        ++calls;
        // The conversion gives every outcome an alpha channel to set and one fixed format to
        // compare against.
        QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
        switch (result) {
            case FakeResult::WrongSize:
                // One column short: the 8×4 photo comes back 7×4, the size the refusal test
                // expects named in the error text.
                return image.copy(0, 0, image.width() - 1, image.height());
            case FakeResult::NotAPicture:
                return QImage();
            case FakeResult::Fails:
                // Its text is what the failure tests expect after "Background removal failed:\n".
                throw std::runtime_error("the network gave up");
            case FakeResult::WaitsForCancel: {
                // Like a forward pass that only a cancellation ends; bounded, so a cancel that
                // never arrives fails the test (with an error box) instead of hanging it.
                const QDeadlineTimer deadline(10000);
                // Polls every 5 ms. A null `cancel` keeps it waiting too, since only a requested
                // cancellation ends the loop.
                while (!cancel || !cancel->requested()) {
                    if (deadline.hasExpired()) {
                        throw std::runtime_error("no cancellation came within 10 s");
                    }
                    QThread::msleep(5);
                }
                // Ends with Cancelled, not a runtime_error. The cancel tests expect no error box
                // and no history after it.
                throw Cancelled();
            }
            case FakeResult::LeftHalfSubject:
                break;
        }
        // Keeps each colour and sets alpha by column: with a width of 8, columns 0 to 3 are opaque
        // and 4 to 7 transparent.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                c.setAlpha(x < image.width() / 2 ? 255 : 0);
                image.setPixelColor(x, y, c);
            }
        }
        return image;
    }
};

// Small enough for the pixel-by-pixel loops, and W is even, so the halves split at column 4.
constexpr int W = 8;
constexpr int H = 4;

// Every pixel differs and all are opaque: (0, 0) is (20, 40, 200) and (7, 3) is (195, 130, 60). A
// background that lost or kept its pixels therefore shows.
QColor photo_pixel(int x, int y) {
    return QColor(20 + 25 * x, 40 + 30 * y, 200 - 20 * x, 255);
}

// Opens the window with the counting fake and loads the 8×4 photo before each test.
// `close_prompts` counts calls to the window's close prompt.
class BackgroundTools : public ::testing::Test, protected test::WindowFixture {
  protected:
    std::shared_ptr<FakeSegmenter> segmenter = std::make_shared<FakeSegmenter>();
    int close_prompts = 0;

    void SetUp() override { open_window(segmenter); }

    // A test may call this again to replace the window with another component or picture. The
    // picture is written as photo.png in the fixture's directory each time. ASSERT_TRUE here
    // returns only from this helper, not from the test.
    void open_window(std::shared_ptr<ForegroundSegmenter> component,
                     const QImage& picture = test::generated(W, H, photo_pixel)) {
        WindowServices services;
        services.segmenter = std::move(component);
        // Captures `this`, so the counter stays on the fixture that the closing test reads.
        services.close_prompt = [this](QWidget*) { ++close_prompts; };
        open(std::move(services));
        const QString path = test::write_image(dir, QStringLiteral("photo.png"), picture);
        ASSERT_TRUE(window->load_input_image(path));
    }

    BackgroundTab& background_tab() { return tab<BackgroundTab>(); }
    const QImage& edited() { return window->document().edited_image(); }

    // For actions that stop before segmentation: no history, no dirty flag, no message and no call
    // to the fake.
    void expect_nothing_recorded() {
        EXPECT_TRUE(window->document().history().empty());
        EXPECT_FALSE(window->document().is_dirty());
        EXPECT_TRUE(prompts->messages.empty());
        EXPECT_EQ(segmenter->calls, 0);
    }

    // For actions that reach the fake and are cancelled: the call count is left to the test, and
    // the busy runner must have finished.
    void expect_nothing_recorded_but_the_call() {
        EXPECT_TRUE(window->document().history().empty());
        EXPECT_FALSE(window->document().is_dirty());
        EXPECT_TRUE(prompts->messages.empty());
        EXPECT_FALSE(window->busy_runner().is_busy());
    }

    // The subject half keeps the photo; the background half must be `background(x, y)`.
    void expect_subject_over(const std::function<QColor(int, int)>& background) {
        // The streamed text is built only when the assertion fails, and that is exactly when
        // last() has a message.
        ASSERT_TRUE(prompts->messages.empty()) << prompts->last()->text.toStdString();
        ASSERT_EQ(edited().size(), QSize(W, H));
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // Columns 0 to 3 must equal the photo; columns 4 to 7 come from the callback.
                const QColor expected = x < W / 2 ? photo_pixel(x, y) : background(x, y);
                EXPECT_EQ(test::pixel(edited(), x, y), expected) << x << "," << y;
            }
        }
        // One history entry and the dirty flag: the action counted as exactly one edit.
        EXPECT_EQ(window->document().history().size(), 1u);
        EXPECT_TRUE(window->document().is_dirty());
    }
};

// Finds the tab by its title rather than by position; the last match wins.
TEST_F(BackgroundTools, TabHoldsItsFourButtons) {
    int index = -1;
    for (int i = 0; i < window->tabs->count(); ++i) {
        if (window->tabs->tabText(i) == QStringLiteral("Background Editor")) {
            index = i;
        }
    }
    ASSERT_GE(index, 0);
    QStringList texts;
    for (QPushButton* button : window->tabs->widget(index)->findChildren<QPushButton*>()) {
        texts << button->text();
    }
    // The four come first, as they always did; what follows them is added beside them.
    EXPECT_EQ(texts.mid(0, 4), (QStringList{"Remove Background", "Replace Background Image",
                                            "Change Background with Color", "Blur Background"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("Touch Up")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Subject on Canvas…")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Select Subject")));
    EXPECT_EQ(background_tab().blur_button->text(), QStringLiteral("Blur Background"));
}

// The second run works on the transparent cut-out rather than being skipped, so there are two
// calls and two history entries.
TEST_F(BackgroundTools, RemoveBackgroundGivesTheCutOutAndRunsAgainOnIt) {
    background_tab().remove_background();
    // The background keeps its colours with alpha 0, as the fake's mask gives.
    expect_subject_over([](int x, int y) {
        QColor c = photo_pixel(x, y);
        c.setAlpha(0);
        return c;
    });
    background_tab().remove_background();
    EXPECT_EQ(segmenter->calls, 2);
    EXPECT_EQ(window->document().history().size(), 2u);
}

// A drag on the edited preview is the box; it can then be moved and resized as the crop frame
// can, and Enter (or "Apply") cuts out in it as one edit operation. Its release applied it at
// once, with no chance to adjust it.
TEST_F(BackgroundTools, SelectSubjectCutsOutInTheDrawnAndAdjustedBoxOnEnter) {
    // Copied before the selection starts, so both the cut-out and the undo compare against the
    // unedited photo.
    const QImage photo = edited();
    SubjectSelection& selection = background_tab().subject_selection;
    selection.start();
    ASSERT_TRUE(selection.active());
    EXPECT_FALSE(selection.apply_button->isHidden());
    EXPECT_TRUE(selection.select_button->isHidden());
    CropOverlay* overlay = selection.overlay();
    PreviewBox* box = window->edited_preview();
    // Maps picture coordinates to the overlay's widget coordinates through the preview box, then
    // presses, moves and releases.
    const auto drag = [&](QPointF from_pixel, QPointF to_pixel) {
        const QPoint from = box->to_view(from_pixel).toPoint();
        const QPoint to = box->to_view(to_pixel).toPoint();
        QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(overlay, to);
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, to);
    };
    drag(QPointF(1.5, 0.5), QPointF(3.5, 3.5));
    EXPECT_TRUE(selection.active()) << "the release leaves the box to adjust";
    EXPECT_EQ(overlay->frame().rect(), QRect(1, 0, 3, 4));
    EXPECT_TRUE(window->document().history().empty());
    // (4, 4) is the frame's bottom-right corner, since 1 + 3 and 0 + 4. The drag takes that
    // corner's handle and widens the frame by one column.
    drag(QPointF(4, 4), QPointF(5, 4));  // the bottom-right corner one pixel wider
    EXPECT_EQ(overlay->frame().rect(), QRect(1, 0, 4, 4));
    QTest::keyClick(overlay, Qt::Key_Return);
    EXPECT_FALSE(selection.active());
    EXPECT_TRUE(selection.apply_button->isHidden());
    ASSERT_TRUE(prompts->messages.empty()) << prompts->last()->text.toStdString();
    // A fresh fake with the default result applies the same half-and-half mask, so cut_out_in_box
    // gives the expected image directly.
    FakeSegmenter same;
    EXPECT_EQ(edited(), cut_out_in_box(same, photo, PixelRectangle{1, 0, 4, 4}));
    EXPECT_EQ(window->document().history().size(), 1u);
    // Undo returns the photo, so the cut-out was recorded as one history entry.
    window->undo_last_change();
    EXPECT_EQ(edited(), photo);
}

// Esc leaves without calling the fake. With Fails, Enter still applies, and the exception text
// appears under "Background removal failed:"; the selection ends either way.
TEST_F(BackgroundTools, SelectSubjectEscLeavesAndEnterAppliesTheFrame) {
    SubjectSelection& selection = background_tab().subject_selection;
    selection.start();
    QTest::keyClick(selection.overlay(), Qt::Key_Escape);
    EXPECT_FALSE(selection.active());
    expect_nothing_recorded();

    segmenter->result = FakeResult::Fails;
    selection.start();
    QTest::keyClick(selection.overlay(), Qt::Key_Return);
    EXPECT_FALSE(selection.active());
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->last()->text,
              QStringLiteral("Background removal failed:\nthe network gave up"));
    EXPECT_FALSE(window->document().is_dirty());
}

// A 3×5 solid green file behind an 8×4 picture: whatever the stretch does, every background pixel
// must be green.
TEST_F(BackgroundTools, ReplaceBackgroundStretchesThePictureBehindTheSubject) {
    const QColor green(0, 160, 60);
    // Queued as the answer to the next file prompt, whose caption FakePrompts records in
    // file_captions.
    prompts->file_answers.push_back(
        test::write_image(dir, QStringLiteral("back.png"), test::solid(3, 5, green)));
    background_tab().replace_background();
    ASSERT_EQ(prompts->file_captions.size(), 1u);
    EXPECT_EQ(prompts->file_captions.at(0), QStringLiteral("Select Background Image"));
    expect_subject_over([&](int, int) { return green; });
}

// The expected colour is opaque: alpha 255 over the transparent half.
TEST_F(BackgroundTools, ChangeBackgroundColorPutsTheSubjectOnTheColour) {
    prompts->color_answers.push_back(QColor(10, 20, 30));
    background_tab().change_background_color();
    expect_subject_over([](int, int) { return QColor(10, 20, 30, 255); });
}

// Each prompt is answered as cancelled: an empty path, no colour, and a dialog with no handler.
// The blur button must also end enabled and unstyled.
TEST_F(BackgroundTools, CancelledDialogsRecordNothing) {
    prompts->file_answers.push_back(QString());
    background_tab().replace_background();
    prompts->color_answers.push_back(std::nullopt);
    background_tab().change_background_color();
    background_tab().blur_background_dialog();  // FakePrompts closes a dialog without a handler
    expect_nothing_recorded();
    EXPECT_TRUE(background_tab().blur_button->isEnabled());
    EXPECT_TRUE(background_tab().blur_button->styleSheet().isEmpty());
}

// Clicks the dialog button `label`; checks what the dialog and the blur button look like meanwhile.
std::function<int(QDialog&)> click_strength(QPushButton* blur_button, const QString& label,
                                            bool& checked) {
    // `checked` is captured by reference, so the caller's bool must outlive the call. The tests
    // assert it to prove the dialog was shown.
    return [blur_button, label, &checked](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Blur Background"));
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.findChild<QLabel*>()->text(),
                  QStringLiteral("Choose blur strength for the background:"));
        // Past the click feedback: the busy style must stay.
        const auto* flash = blur_button->findChild<QTimer*>("vexlora_flash_timer");
        // Waits up to 5 s for the button's flash timer, if there is one, to stop. The style
        // checked next is then the busy style, not the click feedback.
        EXPECT_TRUE(QTest::qWaitFor([flash] { return !flash || !flash->isActive(); }, 5000));
        QCoreApplication::processEvents();
        // While the dialog is open, the button is disabled and carries the busy style.
        EXPECT_FALSE(blur_button->isEnabled());
        EXPECT_EQ(blur_button->styleSheet(),
                  QStringLiteral("background-color: #0040AA; color: #DDDDDD; border-radius: 4px; "
                                 "padding: 8px 14px;"));
        // Clicks each button whose text matches, then returns the result that click set on the
        // dialog.
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == label) {
                button->click();
            }
        }
        checked = true;
        return dialog.result();
    };
}

// Strength 0 still runs segmentation and records one edit. The photo is opaque, so every pixel
// comes back as the photo.
TEST_F(BackgroundTools, NoBlurStillRunsAndKeepsAnOpaquePictureUnchanged) {
    bool checked = false;
    prompts->dialog_handler =
        click_strength(background_tab().blur_button, QStringLiteral("No Blur (0)"), checked);
    background_tab().blur_button->click();
    ASSERT_TRUE(checked);
    expect_subject_over(photo_pixel);
    EXPECT_TRUE(background_tab().blur_button->isEnabled());
    EXPECT_TRUE(background_tab().blur_button->styleSheet().isEmpty());
}

// Pixel (1, 1) is in the subject and must be unchanged; pixel (7, 0) is in the background and must
// differ.
TEST_F(BackgroundTools, BlurBlursOnlyBehindTheSubject) {
    bool checked = false;
    prompts->dialog_handler =
        click_strength(background_tab().blur_button, QStringLiteral("Medium Blur (2)"), checked);
    background_tab().blur_button->click();
    ASSERT_TRUE(checked);
    ASSERT_TRUE(prompts->messages.empty());
    EXPECT_EQ(segmenter->calls, 1);
    EXPECT_EQ(test::pixel(edited(), 1, 1), photo_pixel(1, 1));
    EXPECT_NE(test::pixel(edited(), W - 1, 0), photo_pixel(W - 1, 0));
    EXPECT_TRUE(background_tab().blur_button->isEnabled());
    EXPECT_TRUE(background_tab().blur_button->styleSheet().isEmpty());
}

// Each button of the dialog blurs the background with its own radius: a striped picture wide
// enough that 5, 15 and 35 give different backgrounds.
TEST_F(BackgroundTools, EachBlurStrengthBlursTheBackgroundWithItsRadius) {
    // The background half is 80 columns, and the red channel flips every 6 columns, so each radius
    // leaves its own trace.
    constexpr int WIDE = 160;
    constexpr int TALL = 24;
    const QImage stripes = test::generated(WIDE, TALL, [](int x, int y) {
        return QColor(x % 12 < 6 ? 230 : 20, (7 * x + 11 * y) % 256, 120, 255);
    });
    const QRect subject(0, 0, WIDE / 2, TALL);
    const QRect background(WIDE / 2, 0, WIDE / 2, TALL);
    struct Strength {
        const char* label;
        int radius;
    };
    std::vector<QImage> backgrounds;
    for (const Strength& strength :
         {Strength{"No Blur (0)", 0}, Strength{"Low Blur (1)", 5}, Strength{"Medium Blur (2)", 15},
          Strength{"Strong Blur (3)", 35}}) {
        // A new window per strength, so each blur starts from the unblurred stripes with an empty
        // history.
        open_window(segmenter, stripes);
        bool checked = false;
        prompts->dialog_handler = click_strength(background_tab().blur_button,
                                                 QString::fromLatin1(strength.label), checked);
        background_tab().blur_button->click();
        ASSERT_TRUE(checked);
        ASSERT_TRUE(prompts->messages.empty()) << prompts->last()->text.toStdString();
        // The expected background is the whole picture blurred and then cut to the right half, so
        // the subject's pixels near the border take part in the blur.
        const QImage expected = gaussian_blur(stripes, strength.radius).copy(background);
        EXPECT_EQ(edited().copy(subject), stripes.copy(subject)) << strength.label;
        EXPECT_EQ(edited().copy(background), expected) << strength.label;
        backgrounds.push_back(expected);
    }
    // Compares every pair of the four expected backgrounds, so no two strengths may give the same
    // result.
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        for (size_t j = i + 1; j < backgrounds.size(); ++j) {
            EXPECT_NE(backgrounds[i], backgrounds[j]) << "strengths " << i << " and " << j;
        }
    }
}

// `reason` is text the error message must contain.
struct RefusalCase {
    FakeResult result;
    const char* reason;
};

// "7 × 4" is the size the WrongSize fake returns for the 8×4 photo. Three refused attempts still
// leave three history entries while the image stays as it was.
TEST_F(BackgroundTools, BadComponentResultsAreRefusedAndTheEditKept) {
    for (const RefusalCase& c : {RefusalCase{FakeResult::WrongSize, "7 × 4"},
                                 RefusalCase{FakeResult::NotAPicture, "no picture"},
                                 RefusalCase{FakeResult::Fails, "the network gave up"}}) {
        // Cleared so that last() is this case's message.
        prompts->messages.clear();
        segmenter->result = c.result;
        const QImage before = edited();
        background_tab().remove_background();
        ASSERT_NE(prompts->last(), nullptr);
        EXPECT_EQ(prompts->last()->kind, QStringLiteral("critical"));
        EXPECT_EQ(prompts->last()->title, QStringLiteral("Error"));
        EXPECT_TRUE(
            prompts->last()->text.startsWith(QStringLiteral("Background removal failed:\n")));
        EXPECT_TRUE(prompts->last()->text.contains(QString::fromUtf8(c.reason)))
            << prompts->last()->text.toStdString();
        EXPECT_EQ(edited(), before);
    }
    EXPECT_EQ(window->document().history().size(), 3u);  // each snapshot stays
}

TEST_F(BackgroundTools, ABackgroundFileThatIsNotAPictureIsRefused) {
    // A file named .png whose bytes are not an image.
    prompts->file_answers.push_back(test::write_bytes(dir, QStringLiteral("back.png"), "junk"));
    const QImage before = edited();
    background_tab().replace_background();
    ASSERT_NE(prompts->last(), nullptr);
    EXPECT_TRUE(prompts->last()->text.startsWith(QStringLiteral("Replace background failed:\n")));
    EXPECT_EQ(edited(), before);
}

// An absent file and a junk .jpg are both reported with their paths in native separators. The call
// count of 0 shows the file is checked before any cut-out.
TEST_F(BackgroundTools, ABadBackgroundFileIsReportedByNameBeforeAnyCutOut) {
    for (const QString& path : {dir.filePath(QStringLiteral("absent.png")),
                                test::write_bytes(dir, QStringLiteral("junk.jpg"), "junk")}) {
        prompts->messages.clear();
        prompts->file_answers.push_back(path);
        background_tab().replace_background();
        ASSERT_NE(prompts->last(), nullptr);
        const QString text = prompts->last()->text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Replace background failed:\n")));
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
    }
    EXPECT_EQ(segmenter->calls, 0);
}

// KeptMaskSegmenter wraps the counting fake. Colour, blur and remove on the same picture, with
// undo between them, call the fake only once.
TEST_F(BackgroundTools, AnotherBackgroundOnTheSamePictureReusesTheKeptMask) {
    open_window(std::make_shared<KeptMaskSegmenter>(segmenter));
    prompts->color_answers.push_back(QColor(10, 20, 30));
    background_tab().change_background_color();
    window->undo_last_change();
    bool checked = false;
    prompts->dialog_handler =
        click_strength(background_tab().blur_button, QStringLiteral("Low Blur (1)"), checked);
    background_tab().blur_button->click();
    ASSERT_TRUE(checked);
    window->undo_last_change();
    background_tab().remove_background();
    ASSERT_TRUE(prompts->messages.empty()) << prompts->last()->text.toStdString();
    EXPECT_EQ(segmenter->calls, 1);
    // The rightmost column is transparent, so the kept mask was used for the removal.
    EXPECT_EQ(test::pixel(edited(), W - 1, 0).alpha(), 0);
    background_tab()
        .remove_background();  // a new picture (the cut-out itself): the network runs again
    EXPECT_EQ(segmenter->calls, 2);
}

using test::click_cancel_when_shown;

// Cancelling leaves the picture, history, dirty flag and messages as they were; afterwards a
// normal removal records one edit.
TEST_F(BackgroundTools, CancelLeavesTheDocumentExactlyAsItWas) {
    segmenter->result = FakeResult::WaitsForCancel;
    // Shown so that the progress dialog can appear for click_cancel_when_shown.
    window->show();
    const QImage before = edited();
    // Set up before the call, because remove_background returns only after the run has ended.
    click_cancel_when_shown();
    background_tab().remove_background();
    EXPECT_EQ(segmenter->calls, 1);
    EXPECT_EQ(edited(), before);
    expect_nothing_recorded_but_the_call();
    // The window works as before afterwards.
    segmenter->result = FakeResult::LeftHalfSubject;
    background_tab().remove_background();
    EXPECT_EQ(window->document().history().size(), 1u);
}

// The single shot closes the window 400 ms into the wait. The test expects the run to end
// cancelled, the close prompt to be called once within 2 s, and the window to be hidden.
TEST_F(BackgroundTools, ClosingTheWindowDuringACutOutCancelsItAndCloses) {
    segmenter->result = FakeResult::WaitsForCancel;
    window->show();
    QTimer::singleShot(400, window.get(), [this] { window->close(); });
    background_tab().remove_background();
    expect_nothing_recorded_but_the_call();
    EXPECT_TRUE(QTest::qWaitFor([this] { return close_prompts == 1; }, 2000));
    EXPECT_FALSE(window->isVisible());
}

// Clears SEGMENTATION_MODEL_ENV for this test, so IsNetSegmenter looks in the temporary directory.
// There is no models/isnet.onnx there, and the message names that path and scripts/fetch-model.
// The window stays enabled afterwards.
TEST_F(BackgroundTools, MissingModelNamesThePathAndTheSetUpCommand) {
    const test::ScopedEnvironment no_override(SEGMENTATION_MODEL_ENV, std::nullopt);
    open_window(std::make_shared<IsNetSegmenter>(dir.path()));
    prompts->color_answers.push_back(QColor(Qt::white));
    background_tab().change_background_color();
    ASSERT_NE(prompts->last(), nullptr);
    const QString text = prompts->last()->text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Change background color failed:\n")));
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(dir.filePath("models/isnet.onnx"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("scripts/fetch-model")));
    EXPECT_TRUE(window->isEnabled());
}

}  // namespace
}  // namespace vexlora
