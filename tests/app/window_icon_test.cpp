// The window's icon: the asset icon beside the program when present, else the built-in one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/fake_prompts.h"
#include "support/fixtures.h"
#include "support/scoped_base_dir.h"
#include "support/scoped_state.h"
#include "ui/shell/assets.h"
#include "ui/shell/main_window.h"

namespace vexlora {
namespace {

// Both icons are drawn at 64 × 64 and converted to one pixel format, so images from the SVG and
// the .ico compare pixel for pixel.
QImage icon_picture(const QIcon& icon) {
    return icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_RGBA8888);
}

TEST(WindowIcon, BuiltInIconWithoutTheAssetAndTheAssetWhenPresent) {
    QTemporaryDir dir;
    std::optional<test::ScopedBaseDir> assets_here(std::in_place, dir.path());
    WindowServices services;
    services.prompts = std::make_shared<test::FakePrompts>();
    // This window is built before the asset exists, so it gets the built-in icon; the one below is
    // built after the green file is written.
    const QImage built_in = icon_picture(AdvancedVexlora(services).windowIcon());
    test::write_image(dir, APP_ICON_PATH, test::solid(64, 64, Qt::green), "ico");
    const QImage asset = icon_picture(AdvancedVexlora(services).windowIcon());
    // The asset folder is restored here, before any ASSERT below can return early.
    assets_here.reset();

    ASSERT_FALSE(built_in.isNull()) << "the SVG icon plugin is missing";
    EXPECT_EQ(built_in, icon_picture(QIcon(QString::fromLatin1(BUILT_IN_ICON))));
    // The solid green centre tells the asset apart from the built-in icon.
    EXPECT_NE(test::pixel(built_in, 32, 32), QColor(Qt::green));
    ASSERT_FALSE(asset.isNull());
    EXPECT_EQ(test::pixel(asset, 32, 32), QColor(Qt::green));
}

}  // namespace
}  // namespace vexlora
