#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // A desktop screen that holds the full window (the platform's own default is 800 × 800).
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VEXLORA_DESKTOP_SCREEN);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
