#pragma once
// Clicks "Cancel" on the progress dialog once it shows (widget tests only).

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vexlora::test {

// Looks every 20 ms, for ten seconds at most, so a dialog that never shows fails the test
// instead of hanging it.
inline void click_cancel_when_shown(int tries_left = 500) {
    QTimer::singleShot(20, [tries_left] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            if (progress && progress->isVisible()) {
                for (QPushButton* button : progress->findChildren<QPushButton*>()) {
                    if (button->text() == QStringLiteral("Cancel")) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        return;
                    }
                }
            }
        }
        if (tries_left > 0) {
            click_cancel_when_shown(tries_left - 1);
        }
    });
}

}  // namespace vexlora::test
