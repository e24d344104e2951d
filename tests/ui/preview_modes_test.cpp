// The modes of the edited preview (crop frame, Select Subject, Touch Up, straighten) through the
// window: at most one at a time, each ended every way the window offers, the keys wherever the
// focus is, the hint line while it lasts, and a mode that needs the whole picture at fit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "segmentation/segmenter.h"
#include "support/window_fixture.h"
#include "ui/shell/preview_mode.h"
#include "ui/shell/preview_view.h"
#include "ui/tabs/background_tab.h"
#include "ui/tabs/crop_rotate_tab.h"
#include "ui/tabs/touch_up_controls.h"
#include "ui/tabs/touch_up_overlay.h"

namespace vexlora {
namespace {

constexpr int W = 120;
constexpr int H = 80;

// A cut-out: the left half opaque, the right half transparent (Touch Up needs transparency).
QColor cut_out_pixel(int x, int y) {
    return QColor(40 + x, 60 + y, 90, x < W / 2 ? 255 : 0);
}

// The subject is the top half of whatever it is given.
class TopHalfSegmenter : public ForegroundSegmenter {
  public:
    QImage cut_out_foreground(const QImage& picture, Cancellation*) override {
        QImage out = picture.convertToFormat(QImage::Format_RGBA8888);
        for (int y = out.height() / 2; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                QColor c = out.pixelColor(x, y);
                c.setAlpha(0);
                out.setPixelColor(x, y, c);
            }
        }
        return out;
    }
};

enum class Mode { Crop, SelectSubject, TouchUp, Straighten };

const char* name_of(Mode mode) {
    switch (mode) {
        case Mode::Crop:
            return "Crop";
        case Mode::SelectSubject:
            return "SelectSubject";
        case Mode::TouchUp:
            return "TouchUp";
        case Mode::Straighten:
            return "Straighten";
    }
    return "";
}

bool crop_rotate_tab(Mode mode) {
    return mode == Mode::Crop || mode == Mode::Straighten;
}

class ModeWindow : public test::WindowFixture {
  public:
    ModeWindow() {
        WindowServices services;
        services.segmenter = std::make_shared<TopHalfSegmenter>();
        open(std::move(services));
        window->show();
        load(test::generated(W, H, cut_out_pixel));
    }

    PreviewBox* box() { return window->edited_preview(); }
    PreviewMode* active() { return box()->modes().active(); }
    CropRotateTab& crop_tab() { return tab<CropRotateTab>(); }
    BackgroundTab& background_tab() { return tab<BackgroundTab>(); }

    void show_tab_of(Mode mode) {
        const bool crop_rotate = crop_rotate_tab(mode);
        for (int i = 0; i < window->tabs->count(); ++i) {
            if (window->tabs->tabText(i) == (crop_rotate ? QStringLiteral("Crop && Rotate")
                                                         : QStringLiteral("Background Editor"))) {
                window->tabs->setCurrentIndex(i);
            }
        }
    }

    // Starts the mode as a user does, with something to apply in it.
    void start(Mode mode) {
        show_tab_of(mode);
        switch (mode) {
            case Mode::Crop:
                crop_tab().ratio_combo->setCurrentText(QStringLiteral("1:1"));
                crop_tab().start_crop();
                break;
            case Mode::SelectSubject:
                background_tab().subject_selection.start();
                break;
            case Mode::TouchUp: {
                background_tab().touch_up->start_touch_up();
                TouchUpOverlay* brush = background_tab().touch_up->overlay();
                ASSERT_NE(brush, nullptr);
                brush->set_radius(6);
                const QPoint at = box()->to_view(QPointF(90.5, 40.5)).toPoint();
                QTest::mousePress(brush, Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseRelease(brush, Qt::LeftButton, Qt::NoModifier, at);
                break;
            }
            case Mode::Straighten:
                crop_tab().straighten_slider->setValue(50);
                break;
        }
    }

    // The mode's "Apply" ("Done") and "Cancel", null where it has none (straighten).
    QPushButton* apply_button(Mode mode) {
        switch (mode) {
            case Mode::Crop:
                return crop_tab().apply_crop_button;
            case Mode::SelectSubject:
                return background_tab().subject_selection.apply_button;
            case Mode::TouchUp:
                return background_tab().touch_up->done_button;
            case Mode::Straighten:
                break;
        }
        return nullptr;
    }
    QPushButton* cancel_button(Mode mode) {
        switch (mode) {
            case Mode::Crop:
                return crop_tab().cancel_crop_button;
            case Mode::SelectSubject:
                return background_tab().subject_selection.cancel_button;
            case Mode::TouchUp:
                return background_tab().touch_up->cancel_button;
            case Mode::Straighten:
                break;
        }
        return nullptr;
    }
};

const Mode MODES[] = {Mode::Crop, Mode::SelectSubject, Mode::TouchUp, Mode::Straighten};

// Each way a mode is left without applying it: the picture stays as it was (or becomes what the
// other action made it), and the mode is gone.
struct Leaving {
    const char* name;
    std::function<void(ModeWindow&, Mode)> leave;
    bool picture_kept;  // the document as before the mode
};

const Leaving LEAVINGS[] = {
    {"Esc on the mode", [](ModeWindow& w, Mode) { QTest::keyClick(w.active(), Qt::Key_Escape); },
     true},
    {"Esc on the path field",
     [](ModeWindow& w, Mode) { QTest::keyClick(w.window->input_line, Qt::Key_Escape); }, true},
    {"its Cancel",
     [](ModeWindow& w, Mode mode) {
         if (QPushButton* cancel = w.cancel_button(mode)) {
             ASSERT_TRUE(cancel->isVisible());
             cancel->click();
         } else {
             w.active()->cancel();
         }
     },
     true},
    {"another tab", [](ModeWindow& w, Mode) { w.window->tabs->setCurrentIndex(0); }, true},
    {"another tool", [](ModeWindow& w, Mode) { w.edit_to(QColor(9, 9, 9, 128)); }, false},
    {"a load", [](ModeWindow& w, Mode) { w.load(test::generated(W, H, cut_out_pixel)); }, false},
    {"undo", [](ModeWindow& w, Mode) { w.window->undo_last_change(); }, false},
    {"reset", [](ModeWindow& w, Mode) { w.window->reset_edits(); }, false},
    {"remove", [](ModeWindow& w, Mode) { w.window->clear_image(); }, false},
};

TEST(PreviewModes, EveryModeEndsEveryWayWithoutApplying) {
    for (const Mode mode : MODES) {
        for (const Leaving& leaving : LEAVINGS) {
            SCOPED_TRACE(std::string(name_of(mode)) + " left by " + leaving.name);
            ModeWindow w;
            w.edit_to(QColor(200, 10, 10, 100));  // something for undo and reset to take back
            const QImage before = w.document().edited_image();
            const size_t history = w.document().history().size();
            w.start(mode);
            ASSERT_NE(w.active(), nullptr);
            leaving.leave(w, mode);
            EXPECT_EQ(w.active(), nullptr);
            if (leaving.picture_kept) {
                EXPECT_EQ(w.document().edited_image(), before);
                EXPECT_EQ(w.document().history().size(), history);
            }
            EXPECT_TRUE(w.prompts->messages.empty()) << w.prompts->last()->text.toStdString();
            if (mode == Mode::Straighten) {
                EXPECT_EQ(w.crop_tab().straighten_slider->value(), 0);
            }
            if (QPushButton* cancel = w.cancel_button(mode)) {
                EXPECT_TRUE(cancel->isHidden()) << "the mode's buttons go with it";
            }
        }
    }
}

TEST(PreviewModes, EnterOrApplyRunsTheModesEditOnce) {
    const std::pair<const char*, std::function<void(ModeWindow&, Mode)>> applyings[] = {
        {"Enter on the mode",
         [](ModeWindow& w, Mode) { QTest::keyClick(w.active(), Qt::Key_Return); }},
        {"Enter on the path field",
         [](ModeWindow& w, Mode) {
             QTest::keyClick(w.window->input_line, Qt::Key_Enter, Qt::KeypadModifier);
         }},
        {"its Apply",
         [](ModeWindow& w, Mode mode) {
             if (QPushButton* apply = w.apply_button(mode)) {
                 ASSERT_TRUE(apply->isVisible());
                 apply->click();
             } else {
                 w.active()->request_apply();
             }
         }},
    };
    for (const Mode mode : MODES) {
        for (const auto& [name, apply] : applyings) {
            SCOPED_TRACE(std::string(name_of(mode)) + " applied by " + name);
            ModeWindow w;
            const QImage before = w.document().edited_image();
            w.start(mode);
            ASSERT_NE(w.active(), nullptr);
            apply(w, mode);
            EXPECT_EQ(w.active(), nullptr);
            EXPECT_TRUE(w.prompts->messages.empty()) << w.prompts->last()->text.toStdString();
            EXPECT_EQ(w.document().history().size(), 1u);
            EXPECT_NE(w.document().edited_image(), before);
        }
    }
}

TEST(PreviewModes, StartingAModeCancelsTheOneBefore) {
    for (const Mode first : MODES) {
        for (const Mode second : MODES) {
            if (first == second || crop_rotate_tab(first) != crop_rotate_tab(second)) {
                continue;  // modes of two tabs: the tab change alone ends the first
            }
            SCOPED_TRACE(std::string(name_of(first)) + " then " + name_of(second));
            ModeWindow w;
            w.start(first);
            PreviewMode* before = w.active();
            w.start(second);
            ASSERT_NE(w.active(), nullptr);
            EXPECT_NE(w.active(), before);
            EXPECT_TRUE(w.document().history().empty());
            const auto layers = w.box()->findChildren<PreviewMode*>();
            int shown = 0;
            for (const PreviewMode* layer : layers) {
                shown += layer->isVisible() ? 1 : 0;
            }
            EXPECT_EQ(shown, 1);
        }
    }
}

TEST(PreviewModes, EachShowsItsHintWhileItLasts) {
    for (const Mode mode : MODES) {
        SCOPED_TRACE(name_of(mode));
        ModeWindow w;
        w.start(mode);
        ASSERT_NE(w.active(), nullptr);
        auto* hint = w.active()->findChild<QLabel*>(QStringLiteral("mode_hint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_TRUE(hint->text().contains(QStringLiteral("Enter applies, Esc cancels")));
        EXPECT_TRUE(w.box()->rect().contains(hint->geometry().translated(w.active()->pos())));
    }
    ModeWindow w;
    w.start(Mode::TouchUp);
    const QString hint = w.active()->hint();
    for (const char* part : {"Left keeps", "right or Alt+left removes", "[ ]", "Ctrl+wheel"}) {
        EXPECT_TRUE(hint.contains(QString::fromUtf8(part))) << part;
    }
}

// After Ctrl+1 a crop frame laid over the whole picture showed no handle: the view returns to
// fit for the modes that need the whole picture, and the others keep the zoom.
TEST(PreviewModes, AModeOnTheWholePictureStartsAtFit) {
    for (const Mode mode : MODES) {
        SCOPED_TRACE(name_of(mode));
        ModeWindow w;
        w.show_tab_of(mode);
        w.window->activateWindow();  // window shortcuts reach only the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        QTest::keyClick(w.window.get(), Qt::Key_1, Qt::ControlModifier);
        ASSERT_FALSE(w.box()->region().fit);
        w.start(mode);
        const bool whole =
            mode == Mode::Crop || mode == Mode::SelectSubject || mode == Mode::Straighten;
        EXPECT_EQ(w.box()->region().fit, whole);
        if (mode == Mode::Crop) {
            // Every corner handle is inside the box.
            auto* frame = static_cast<CropOverlay*>(w.active());
            const QRectF shown = frame->to_view(frame->frame().rect());
            EXPECT_TRUE(QRectF(w.box()->rect()).contains(shown.adjusted(1, 1, -1, -1)));
        }
    }
}

// Zoom and pan go on in a mode, and the frame follows the view.
TEST(PreviewModes, TheFrameFollowsZoomAndPan) {
    ModeWindow w;
    w.start(Mode::Crop);
    auto* frame = static_cast<CropOverlay*>(w.active());
    const QRectF at_fit = frame->to_view(frame->frame().rect());
    QWheelEvent wheel(QPointF(w.box()->rect().center()),
                      w.box()->mapToGlobal(QPointF(w.box()->rect().center())), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.box(), &wheel);  // a sent wheel event is not passed on to parents
    EXPECT_FALSE(w.box()->region().fit);
    ASSERT_EQ(w.active(), frame) << "zooming keeps the mode";
    const QRectF zoomed = frame->to_view(frame->frame().rect());
    EXPECT_GT(zoomed.width(), at_fit.width());
    // A middle-button drag pans the box beneath, the frame with it.
    const QPoint from = w.box()->rect().center();
    QTest::mousePress(frame, Qt::MiddleButton, Qt::NoModifier, from);
    QTest::mouseMove(w.box(), from + QPoint(20, 0));
    QTest::mouseRelease(w.box(), Qt::MiddleButton, Qt::NoModifier, from + QPoint(20, 0));
    const QRectF panned = frame->to_view(frame->frame().rect());
    EXPECT_NE(panned.left(), zoomed.left());
    EXPECT_EQ(frame->frame().rect(), QRect(20, 0, 80, 80)) << "the frame itself did not move";
}

// Esc in Touch Up gave the focus to the path field with its text selected.
TEST(PreviewModes, AfterEscTheFocusIsThePreviews) {
    for (const Mode mode : {Mode::TouchUp, Mode::Crop, Mode::SelectSubject}) {
        SCOPED_TRACE(name_of(mode));
        ModeWindow w;
        w.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        w.start(mode);
        ASSERT_NE(w.active(), nullptr);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_EQ(w.active(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), w.box());
        EXPECT_FALSE(w.window->input_line->hasSelectedText());
    }
}

}  // namespace
}  // namespace vexlora
