// The window on small and large screens: the offscreen platform's screen is resized for each case,
// and scaled as QT_SCALE_FACTOR scales it.
#include <gtest/gtest.h>

#ifdef VEXLORA_HAVE_QPA
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include <QtGui/private/qhighdpiscaling_p.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <ostream>

#include "support/fake_prompts.h"
#include "support/fixtures.h"
#include "ui/shell/main_window.h"
#include "ui/shell/preview_row.h"
#include "ui/shell/previews.h"

namespace vexlora {
namespace {

// The name is the one in support/desktop_screen.json, so the screen is resized, not replaced.
// `size` is in the screen's own pixels; QT_SCALE_FACTOR's `factor` divides it into logical ones.
void set_screen_size(const QSize& size, qreal factor = 1.0) {
    QHighDpiScaling::setGlobalFactor(factor);
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    const auto set_configuration = reinterpret_cast<SetConfiguration>(
        native->nativeResourceForIntegration("setConfiguration"));
    ASSERT_NE(set_configuration, nullptr);
    const QJsonObject screen{{"name", "desktop"},
                             {"x", 0},
                             {"y", 0},
                             {"width", size.width()},
                             {"height", size.height()},
                             {"logicalDpi", 96},
                             {"logicalBaseDpi", 96},
                             {"dpr", 1.0}};
    set_configuration(QJsonObject{{"screens", QJsonArray{screen}}}, native);
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::primaryScreen()->handle()->availableGeometry().size(), size);
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), factor);
}

// The window's frame in the screen's own pixels, where the fault of a rounding shows.
QRect native_frame(const QWidget& window) {
    const QPlatformWindow* native = window.windowHandle()->handle();
    return native->geometry().marginsAdded(native->frameMargins());
}

class WindowLayoutTest : public ::testing::Test {
  protected:
    void TearDown() override { set_screen_size({1920, 1080}); }

    std::unique_ptr<AdvancedVexlora> shown_window() {
        WindowServices services;
        services.prompts = std::make_shared<test::FakePrompts>();
        auto window = std::make_unique<AdvancedVexlora>(services);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        return window;
    }

    static QRect on_screen(const QWidget* widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
};

struct ScaledScreen {
    QSize pixels;
    qreal factor;
};

std::ostream& operator<<(std::ostream& out, const ScaledScreen& screen) {
    return out << screen.pixels.width() << " x " << screen.pixels.height() << " at "
               << screen.factor;
}

// Every push button showing (the current tab's, the row under the previews, Browse) lies whole
// inside each widget that holds it, up to the window, at no less than its own minimum size: a
// row too wide for the window would be cut or squeezed.
void expect_shown_buttons_whole(const QWidget& window) {
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible()) {
            continue;
        }
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->width(), button->minimumSizeHint().width());
        EXPECT_GE(button->height(), button->minimumSizeHint().height());
        for (const QWidget* inner = button; inner != &window; inner = inner->parentWidget()) {
            EXPECT_TRUE(inner->parentWidget()->rect().contains(inner->geometry()))
                << inner->metaObject()->className() << " within its parent";
        }
    }
}

void expect_every_tab_whole(QTabWidget& tabs, const QWidget& window) {
    EXPECT_LE(tabs.tabBar()->width(), tabs.width()) << "the tab bar scrolls instead of widening";
    for (int tab = 0; tab < tabs.count(); ++tab) {
        SCOPED_TRACE(tabs.tabText(tab).toStdString());
        tabs.setCurrentIndex(tab);
        QCoreApplication::processEvents();
        expect_shown_buttons_whole(window);
    }
    tabs.setCurrentIndex(0);
}

TEST_F(WindowLayoutTest, ScreensThatHoldTheWindowGetTheFullSizesExactly) {
    // 1400 × 900 and 1920 × 1080 unscaled; 2560 × 1440 at 175 % (a logical 1463 × 823) and
    // 3840 × 2160 at 200 % (1920 × 1080).
    for (const ScaledScreen screen :
         {ScaledScreen{{1400, 900}, 1.0}, ScaledScreen{{1920, 1080}, 1.0},
          ScaledScreen{{2560, 1440}, 1.75}, ScaledScreen{{3840, 2160}, 2.0}}) {
        SCOPED_TRACE(testing::Message() << screen);
        set_screen_size(screen.pixels, screen.factor);
        const auto window = shown_window();
        EXPECT_EQ(window->size(), QSize(1250, 800));
        for (const QLabel* box : {window->preview_original_label, window->preview_edited_label}) {
            EXPECT_EQ(box->size(), QSize(600, 400));
            EXPECT_EQ(box->minimumSize(), QSize(600, 400));
            EXPECT_EQ(box->maximumSize(), QSize(600, 400));
        }
    }
}

TEST_F(WindowLayoutTest, OnSmallerScreensEveryControlStaysOnTheScreen) {
    // 1920 × 1080 at 150 %, 1366 × 768 less a task bar, a 1280 × 800 screen with a menu bar,
    // a 1024 × 600 netbook.
    for (const QSize screen :
         {QSize(1280, 720), QSize(1366, 728), QSize(1280, 775), QSize(1024, 600)}) {
        SCOPED_TRACE(testing::Message() << screen.width() << " x " << screen.height());
        set_screen_size(screen);
        const auto window = shown_window();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(available.contains(window->frameGeometry())) << "the whole window";
        for (const QPushButton* button :
             {window->undo_button, window->clear_button, window->reset_button, window->save_button,
              window->browse_button}) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_TRUE(available.contains(on_screen(button)));
            EXPECT_TRUE(window->rect().contains(
                QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size())));
        }
        const QSize box = window->preview_original_label->size();
        EXPECT_EQ(window->preview_edited_label->size(), box) << "the boxes shrink together";
        EXPECT_EQ(box.width() * 2, box.height() * 3) << "at 3 : 2";
        EXPECT_LE(box.height(), 400);
        EXPECT_GE(box.height(), 150) << "the boxes take the room there is";
        EXPECT_FALSE(window->preview_original_label->geometry().intersects(
            window->preview_edited_label->geometry()));
    }
}

// At a scale factor Qt rounds the screen's pixels to logical ones and the window's back, and a
// logical area that fits can come out a pixel past the screen (1366 pixels at 150 % show as 911
// logical ones, and 911 go back as 1367). Down to the smallest logical 900 × 500 screen, every
// control stays on the screen to the pixel.
TEST_F(WindowLayoutTest, AtAnyScaleFactorTheWindowStaysOnTheScreenToThePixel) {
    // A 1366 × 768 laptop at 125 %, 150 % and 175 % of its width; 1920 × 1080 at 150 %; screens
    // that show as 900 × 500 at 125 %, 150 % and 200 %; odd sizes that round up on both axes.
    for (const ScaledScreen screen :
         {ScaledScreen{{1366, 768}, 1.25}, ScaledScreen{{1366, 768}, 1.5},
          ScaledScreen{{1920, 1080}, 1.5}, ScaledScreen{{1125, 625}, 1.25},
          ScaledScreen{{1350, 750}, 1.5}, ScaledScreen{{1800, 1000}, 2.0},
          ScaledScreen{{1799, 999}, 2.0}, ScaledScreen{{1367, 767}, 1.5},
          ScaledScreen{{1577, 877}, 1.75}}) {
        SCOPED_TRACE(testing::Message() << screen);
        set_screen_size(screen.pixels, screen.factor);
        const auto window = shown_window();
        const QRect available = QGuiApplication::primaryScreen()->handle()->availableGeometry();
        const QRect frame = native_frame(*window);
        EXPECT_TRUE(available.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " "
                                               << frame.width() << " x " << frame.height();
        EXPECT_GE(frame.width(), available.width() - 3 * screen.factor) << "takes the width";
        EXPECT_GE(frame.height(), available.height() - 3 * screen.factor) << "takes the height";
        expect_every_tab_whole(*window->tabs, *window);
        const QSize box = window->preview_original_label->size();
        EXPECT_EQ(window->preview_edited_label->size(), box);
        EXPECT_EQ(box.width() * 2, box.height() * 3);
    }
}

// Under a window manager the frame comes only after the window is shown (X11 reparents it into
// its frame, and the frame's size is known from then on): the window is fitted again, so that the
// whole frame, title bar and all, lies within the available area, at every scale factor the
// small-screen rule covers, and on a screen that holds the full window only without its frame.
TEST_F(WindowLayoutTest, TheFrameAWindowManagerAddsAfterShowingLiesOnTheScreen) {
    const QMargins title_bar_and_borders(4, 24, 4, 4);
    for (const ScaledScreen screen :
         {ScaledScreen{{1280, 720}, 1.0}, ScaledScreen{{1280, 820}, 1.0},
          ScaledScreen{{1366, 768}, 1.5}, ScaledScreen{{1366, 768}, 1.25},
          ScaledScreen{{1920, 1080}, 1.5}, ScaledScreen{{1800, 1000}, 2.0}}) {
        SCOPED_TRACE(testing::Message() << screen);
        set_screen_size(screen.pixels, screen.factor);
        const auto framed = std::make_shared<bool>(false);
        WindowServices services;
        services.prompts = std::make_shared<test::FakePrompts>();
        services.frame_margins = [framed, title_bar_and_borders](const QWidget&) {
            return *framed ? title_bar_and_borders : QMargins();
        };
        AdvancedVexlora window(services);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        *framed = true;   // the window manager has put the window in its frame
        window.update();  // and shows it there
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The refit follows the paint: on a loaded machine that can take a while.
        const bool fitted = QTest::qWaitFor(
            [&] {
                return available.contains(window.geometry().marginsAdded(title_bar_and_borders));
            },
            5000);
        const QRect frame = window.geometry().marginsAdded(title_bar_and_borders);
        EXPECT_TRUE(fitted) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                            << " x " << frame.height();
        EXPECT_GE(frame.height(), available.height() - 3) << "takes the height";
        expect_shown_buttons_whole(window);
    }
}

// The placement itself, for available areas offscreen cannot make (a panel on the left or at the
// top): Qt shows each native value as its nearest logical one and takes the window's logical
// values back to native ones the same way.
TEST(WindowWithin, StaysInsideTheNativeAreaAndTakesNearlyAllOfIt) {
    struct Case {
        QRect native_area;  // relative to the screen's corner
        QMargins native_frame;
        qreal factor;
    };
    const Case cases[] = {
        {{0, 0, 1366, 768}, {}, 1.5},
        {{0, 0, 1366, 768}, {2, 2, 2, 2}, 1.5},
        {{0, 27, 1366, 741}, {1, 29, 1, 1}, 1.5},
        {{47, 0, 1319, 768}, {3, 3, 3, 3}, 1.25},
        {{67, 31, 1853, 1049}, {4, 31, 4, 4}, 1.75},
        {{0, 0, 1799, 999}, {}, 2.0},
        {{1, 1, 1365, 767}, {1, 1, 1, 1}, 2.5},
    };
    const auto logical = [](int native, qreal factor) { return qRound(native / factor); };
    const auto native = [](int logical, qreal factor) { return qRound(logical * factor); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.native_area.x() << "," << c.native_area.y() << " "
                                        << c.native_area.width() << " x " << c.native_area.height()
                                        << " at " << c.factor);
        const qreal f = c.factor;
        const QRect available(logical(c.native_area.x(), f), logical(c.native_area.y(), f),
                              logical(c.native_area.width(), f),
                              logical(c.native_area.height(), f));
        const QMargins frame(logical(c.native_frame.left(), f), logical(c.native_frame.top(), f),
                             logical(c.native_frame.right(), f),
                             logical(c.native_frame.bottom(), f));
        const QRect window = window_within(available, frame, f);
        const QRect native_window(native(window.x(), f), native(window.y(), f),
                                  native(window.width(), f), native(window.height(), f));
        const QRect native_frame = native_window.marginsAdded(c.native_frame);
        EXPECT_TRUE(c.native_area.contains(native_frame));
        // What is given up is the rounding's, under two logical pixels at each edge.
        const QRect room = c.native_area.marginsRemoved(c.native_frame);
        EXPECT_LT(native_window.left() - room.left(), 2 * f);
        EXPECT_LT(native_window.top() - room.top(), 2 * f);
        EXPECT_LT(room.right() - native_window.right(), 2 * f);
        EXPECT_LT(room.bottom() - native_window.bottom(), 2 * f);
    }
    // Unscaled, the window takes exactly the area inside its frame.
    EXPECT_EQ(window_within({10, 20, 1280, 720}, {2, 30, 2, 2}, 1.0), QRect(12, 50, 1276, 688));
}

TEST_F(WindowLayoutTest, PreviewsFitTheBoxesRealSize) {
    set_screen_size({1024, 600});
    QTemporaryDir dir;
    const QString path = test::write_image(dir, "wide.png", test::solid(900, 300, Qt::blue));
    const auto window = shown_window();
    ASSERT_TRUE(window->load_input_image(path));
    const QSize box = window->preview_original_label->size();
    ASSERT_LT(box.height(), 400);
    for (const QLabel* label : {window->preview_original_label, window->preview_edited_label}) {
        EXPECT_EQ(label->pixmap().deviceIndependentSize().toSize(),
                  fitted_size(QSize(900, 300), box));
    }
}

}  // namespace
}  // namespace vexlora
#endif
