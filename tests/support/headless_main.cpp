#include <gtest/gtest.h>

#include <QGuiApplication>

// The programs of the layers below the window: a QGuiApplication, so they link no widgets.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
