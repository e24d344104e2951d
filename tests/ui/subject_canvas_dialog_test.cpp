// "Subject on Canvas…" through the window: the dialog's choices answered by the fake prompts, the
// edit it makes (the tool's own computation), and what a cancel or a bad typed size leaves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>

#include "segmentation/segmenter.h"
#include "support/window_fixture.h"
#include "tools/subject_canvas.h"
#include "ui/tabs/subject_canvas_dialog.h"

namespace vexlora {
namespace {

// The centre third of the picture is the subject.
class CentreSegmenter : public ForegroundSegmenter {
  public:
    // Counts every cut-out, so each test can tell whether the flow had to segment the picture.
    int calls = 0;
    QImage cut_out_foreground(const QImage& picture, Cancellation*) override {
        ++calls;
        return centre_cut_out(picture);
    }
    // Static, so that a test can build the expected cut-out directly and feed it to
    // subject_on_canvas. For the 30×21 photo the subject rectangle starts at (10, 7) and is 10×7,
    // so it covers x 10–19 and y 7–13. Pixels inside it keep alpha 255 and all other pixels get
    // alpha 0, while every colour is kept.
    static QImage centre_cut_out(const QImage& picture) {
        // The picture is converted to RGBA8888 first, so that setAlpha is stored even when the
        // input format has no alpha channel.
        QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
        const QRect subject(image.width() / 3, image.height() / 3, image.width() / 3,
                            image.height() / 3);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                c.setAlpha(subject.contains(x, y) ? 255 : 0);
                image.setPixelColor(x, y, c);
            }
        }
        return image;
    }
};

QColor photo_pixel(int x, int y) {
    // Because % binds tighter than +, red is 30 + (7x mod 200) and green is 60 + (5y mod 180). At
    // x = 29, 203 mod 200 is 3, so red is 33. Alpha is always 255, which makes the photo opaque
    // and forces a cut-out.
    return QColor(30 + 7 * x % 200, 60 + 5 * y % 180, 120, 255);
}

// Each test opens a window with the counting segmenter in its services and loads the 30×21 opaque
// photo.
class SubjectCanvasFlow : public ::testing::Test, protected test::WindowFixture {
  protected:
    std::shared_ptr<CentreSegmenter> segmenter = std::make_shared<CentreSegmenter>();
    const QImage photo = test::generated(30, 21, photo_pixel);

    void SetUp() override {
        WindowServices services;
        services.segmenter = segmenter;
        open(std::move(services));
        load(photo);
    }

    // Searches the tabs by their text, and the loop keeps the last match. An ASSERT failure here
    // leaves only this helper, so the caller carries on.
    void click_canvas_button() {
        QWidget* page = nullptr;
        for (int i = 0; i < window->tabs->count(); ++i) {
            if (window->tabs->tabText(i) == QStringLiteral("Background Editor")) {
                page = window->tabs->widget(i);
            }
        }
        ASSERT_NE(page, nullptr);
        QPushButton* button = test::button_named(page, SUBJECT_CANVAS.text());
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // Answers the dialog with `choose`, then OK.
    void answer_with(std::function<void(SubjectCanvasDialog&)> choose) {
        // `choose` is captured by value, so the handler still holds it after answer_with returns.
        // The dialog is accepted without being shown. A dialog of the wrong kind is rejected, so
        // nothing is applied.
        prompts->dialog_handler = [choose](QDialog& dialog) {
            auto* canvas = dynamic_cast<SubjectCanvasDialog*>(&dialog);
            EXPECT_NE(canvas, nullptr);
            if (!canvas) {
                return int(QDialog::Rejected);
            }
            choose(*canvas);
            return int(QDialog::Accepted);
        };
    }

    // Checks the four signs of an edit: image, history, dirty flag and segmenter calls.
    void expect_untouched() {
        EXPECT_EQ(document().edited_image(), document().original_image());
        EXPECT_TRUE(document().history().empty());
        EXPECT_FALSE(document().is_dirty());
        EXPECT_EQ(segmenter->calls, 0);
    }
};

TEST_F(SubjectCanvasFlow, DialogOffersTheSizesAndStartsAtTheDefaults) {
    QStringList offered;
    bool asked = false;
    // Reads the defaults and the offered sizes, tries the last item, then rejects, so nothing
    // should change.
    prompts->dialog_handler = [&](QDialog& dialog) {
        auto& canvas = dynamic_cast<SubjectCanvasDialog&>(dialog);
        asked = true;
        EXPECT_EQ(canvas.windowTitle(), QString::fromUtf8("Subject on Canvas…"));
        for (int i = 0; i < canvas.size_choice->count(); ++i) {
            offered << canvas.size_choice->itemText(i);
        }
        EXPECT_EQ(canvas.size_choice->currentIndex(), 0);
        EXPECT_FALSE(canvas.typed_size->isEnabled());
        EXPECT_EQ(canvas.fill_percent->value(), 85);
        EXPECT_EQ(canvas.background_colour, QColor(255, 255, 255));
        EXPECT_FALSE(canvas.transparent_background->isChecked());
        EXPECT_FALSE(canvas.shadow->isChecked());
        // The last item is the typed-size entry, and choosing it must enable the text field.
        canvas.size_choice->setCurrentIndex(canvas.size_choice->count() - 1);
        EXPECT_TRUE(canvas.typed_size->isEnabled());
        return int(QDialog::Rejected);
    };
    click_canvas_button();
    EXPECT_TRUE(asked);
    // The offered items must be the tool's own sizes with "Width × Height" appended last. The <<
    // appends to the list returned by canvas_size_items().
    EXPECT_EQ(offered, canvas_size_items() << QString::fromUtf8("Width × Height"));
    expect_untouched();
    // A rejected dialog must raise no message at all.
    EXPECT_TRUE(prompts->messages.empty());
}

// How many pixels of a check box's square stand out from the dark page around it.
int visible_square_pixels(QCheckBox* box) {
    // The option is initialised from the box, so the indicator rectangle matches the one the style
    // actually draws.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage drawn = box->grab().toImage();
    // A pixel counts as visible when its grey level differs from the page's window colour by more
    // than 60.
    const int page = qGray(box->palette().window().color().rgb());
    int standing_out = 0;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            // The comparison adds 1 for each pixel that stands out and 0 for each one that does
            // not.
            standing_out += std::abs(qGray(drawn.pixel(x, y)) - page) > 60;
        }
    }
    return standing_out;
}

// The field's own fill, away from its text and its border.
int field_fill(QLineEdit* field) {
    // Samples 8 pixels in from the right edge at mid-height, away from left-aligned text and from
    // the border.
    return qGray(field->grab().toImage().pixel(field->width() - 8, field->height() / 2));
}

QColor swatch_colour(QPushButton* button) {
    // Reads the centre pixel of a 16×16 rendering of the button's icon.
    const QImage swatch = button->icon().pixmap(16, 16).toImage();
    return swatch.pixelColor(swatch.width() / 2, swatch.height() / 2);
}

// In the dark theme the check boxes' squares show, the background button shows its colour, and
// the typed size looks disabled until "Width × Height" is chosen.
TEST_F(SubjectCanvasFlow, TheDialogsControlsShowTheirStateInTheDarkTheme) {
    bool ran = false;
    prompts->dialog_handler = [this, &ran](QDialog& dialog) {
        auto& canvas = dynamic_cast<SubjectCanvasDialog&>(dialog);
        // Shown and exposed, so that grab() paints real pixels with the active dark style.
        canvas.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        for (QCheckBox* box : {canvas.transparent_background, canvas.shadow}) {
            SCOPED_TRACE(box->text().toStdString());
            // At least 20 indicator pixels must stand out both unchecked and checked.
            EXPECT_GE(visible_square_pixels(box), 20);
            box->setChecked(true);
            EXPECT_GE(visible_square_pixels(box), 20);
            box->setChecked(false);
        }
        EXPECT_EQ(swatch_colour(canvas.colour_button), canvas.background_colour);
        // The queued colour is the answer the colour picker gets when the button is clicked, and
        // the swatch must then show it.
        prompts->color_answers.push_back(QColor(10, 200, 30));
        canvas.colour_button->click();
        EXPECT_EQ(swatch_colour(canvas.colour_button), QColor(10, 200, 30));

        EXPECT_FALSE(canvas.typed_size->isEnabled());
        // The disabled fill is sampled before switching. The enabled fill must differ from it by
        // at least 8 grey levels.
        const int disabled = field_fill(canvas.typed_size);
        canvas.size_choice->setCurrentText(QString::fromUtf8(SubjectCanvasDialog::TYPED_SIZE_ITEM));
        EXPECT_TRUE(canvas.typed_size->isEnabled());
        EXPECT_GE(std::abs(field_fill(canvas.typed_size) - disabled), 8) << "looks different";
        ran = true;
        return int(QDialog::Rejected);
    };
    click_canvas_button();
    EXPECT_TRUE(ran);
}

// Each case reloads the photo and answers the dialog. It expects exactly one cut-out and one new
// history step. The result is compared with subject_on_canvas on the expected cut-out, so this
// tests how the dialog's choices map to a CanvasLayout rather than the layout maths itself.
TEST_F(SubjectCanvasFlow, AppliesTheChosenLayoutAsOneEdit) {
    struct Case {
        const char* name;
        std::function<void(SubjectCanvasDialog&)> choose;
        CanvasLayout expected;
    };
    // The spin box's 85 percent maps to a share of 0.85. The defaults give a 2000×2000 white
    // canvas with no shadow.
    const std::vector<Case> cases = {
        {"defaults: the square", [](SubjectCanvasDialog&) {},
         CanvasLayout{Dimensions{2000, 2000}, 0.85, QColor(255, 255, 255), false}},
        {"a preset, its share, a chosen colour, the shadow",
         [this](SubjectCanvasDialog& d) {
             d.size_choice->setCurrentText(QStringLiteral("Facebook Post (1200x630)"));
             d.fill_percent->setValue(60);
             prompts->color_answers.push_back(QColor(200, 10, 30));
             d.colour_button->click();
             d.shadow->setChecked(true);
         },
         CanvasLayout{Dimensions{1200, 630}, 0.6, QColor(200, 10, 30), true}},
        {"a typed size on transparency",
         [](SubjectCanvasDialog& d) {
             d.size_choice->setCurrentText(QString::fromUtf8("Width × Height"));
             // The surrounding spaces check that the typed text is trimmed before "90 x 40" is
             // read as 90×40. Choosing transparency leaves the layout without a colour.
             d.typed_size->setText(QStringLiteral(" 90 x 40 "));
             d.transparent_background->setChecked(true);
         },
         CanvasLayout{Dimensions{90, 40}, 0.85, std::nullopt, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are taken after reloading, so each case measures only its own click.
        load(photo);
        answer_with(c.choose);
        const int calls = segmenter->calls;
        const std::size_t steps = document().history().size();
        click_canvas_button();
        // On failure, prints the text of the unexpected message.
        ASSERT_TRUE(prompts->messages.empty()) << prompts->last()->text.toStdString();
        EXPECT_EQ(segmenter->calls, calls + 1);  // the photo is opaque: cut out first
        EXPECT_EQ(document().history().size(), steps + 1);
        EXPECT_TRUE(document().is_dirty());
        EXPECT_EQ(document().edited_image(),
                  subject_on_canvas(CentreSegmenter::centre_cut_out(photo), c.expected));
    }
}

// The loaded picture already has transparent pixels, so the flow must place it as it is and never
// call the segmenter.
TEST_F(SubjectCanvasFlow, ATransparentPictureNeedsNoCutOut) {
    const QImage cut = CentreSegmenter::centre_cut_out(photo);
    load(cut);
    answer_with([](SubjectCanvasDialog& d) {
        d.size_choice->setCurrentText(QStringLiteral("Instagram Story (1080x1920)"));
    });
    click_canvas_button();
    EXPECT_EQ(segmenter->calls, 0);
    EXPECT_EQ(document().edited_image(),
              subject_on_canvas(
                  cut, CanvasLayout{Dimensions{1080, 1920}, 0.85, QColor(255, 255, 255), false}));
}

// Text that cannot be read as a size raises a warning and leaves the document exactly as it was.
TEST_F(SubjectCanvasFlow, ABadTypedSizeIsReportedAndChangesNothing) {
    answer_with([](SubjectCanvasDialog& d) {
        d.size_choice->setCurrentText(QString::fromUtf8("Width × Height"));
        d.typed_size->setText(QStringLiteral("wide"));
    });
    click_canvas_button();
    expect_last("warning", QStringLiteral("Invalid"),
                QString::fromLatin1("Invalid format. Use WidthxHeight, e.g., 1920x1080."));
    expect_untouched();
}

// A canvas beyond the size limit is refused as the batch step refuses it, before any cut-out.
TEST_F(SubjectCanvasFlow, ACanvasBeyondTheLimitIsRefusedBeforeTheCutOut) {
    // The expected message names the requested 100000 × 100000 size, and expect_untouched confirms
    // that the segmenter never ran.
    answer_with([](SubjectCanvasDialog& d) {
        d.size_choice->setCurrentText(QString::fromUtf8("Width × Height"));
        d.typed_size->setText(QStringLiteral("100000x100000"));
    });
    click_canvas_button();
    expect_last("warning", QStringLiteral("Invalid"),
                QString::fromUtf8("A canvas of 100000 × 100000 pixels is larger than the 1024 MB "
                                  "this editor can hold."));
    expect_untouched();
}

TEST_F(SubjectCanvasFlow, AFailureIsReportedUnderTheToolsHeading) {
    // A fully transparent picture skips the cut-out, but it has no subject, so the tool's error is
    // shown under its "Subject on canvas failed" heading.
    load(test::solid(12, 12, QColor(0, 0, 0, 0)));  // nothing to place
    answer_with([](SubjectCanvasDialog&) {});
    click_canvas_button();
    expect_last("critical", QStringLiteral("Error"),
                QStringLiteral("Subject on canvas failed:\nThe picture has no subject: every pixel "
                               "is transparent."));
    EXPECT_EQ(document().edited_image(), document().original_image());
    EXPECT_FALSE(document().is_dirty());
}

}  // namespace
}  // namespace vexlora
