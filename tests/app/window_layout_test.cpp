// The window on small and large screens: the offscreen platform's screen is resized for each case.
#include <gtest/gtest.h>

#ifdef VEXLORA_HAVE_QPA
#include <qpa/qplatformnativeinterface.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "support/fake_prompts.h"
#include "support/fixtures.h"
#include "ui/shell/main_window.h"
#include "ui/shell/previews.h"

namespace vexlora {
namespace {

// The name is the one in support/desktop_screen.json, so the screen is resized, not replaced.
void set_screen_size(const QSize& size) {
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
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), size);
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

TEST_F(WindowLayoutTest, ScreensThatHoldTheWindowGetTheFullSizesExactly) {
    for (const QSize screen : {QSize(1400, 900), QSize(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.width() << " x " << screen.height());
        set_screen_size(screen);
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
