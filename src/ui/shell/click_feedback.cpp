/*
 * Flashes a button by swapping its style sheet for FLASH_STYLE, then restoring the saved sheet
 * when a per-button single-shot timer fires. The timer is created once as a named child of the
 * button and is found again by that name on later clicks.
 */
#include "ui/shell/click_feedback.h"

#include <QPushButton>
#include <QTimer>

namespace vexlora {

namespace {

const char* const TIMER_NAME = "vexlora_flash_timer";
const char* const SAVED_STYLE_PROPERTY = "vexlora_style_before_flash";

QTimer* flash_timer(QPushButton* button) {
    // Searches direct children only, so a timer belonging to a nested child widget is never
    // reused.
    auto* timer = button->findChild<QTimer*>(TIMER_NAME, Qt::FindDirectChildrenOnly);
    if (timer) {
        return timer;
    }
    timer = new QTimer(button);
    timer->setObjectName(TIMER_NAME);
    timer->setSingleShot(true);
    timer->setInterval(FLASH_DURATION_MS);
    QObject::connect(timer, &QTimer::timeout, button, [button] {
        // Restores the saved sheet only while the flash style is still in place. A style the
        // click's action set meanwhile stays.
        if (button->styleSheet() == QLatin1String(FLASH_STYLE)) {
            button->setStyleSheet(button->property(SAVED_STYLE_PROPERTY).toString());
        }
    });
    return timer;
}

}  // namespace

void flash_button(QPushButton* button) {
    if (!button) {
        return;
    }
    QTimer* timer = flash_timer(button);
    // The sheet is saved only when no flash is running, so an overlapping click never records the
    // flash style as the one to restore.
    if (!timer->isActive()) {
        button->setProperty(SAVED_STYLE_PROPERTY, button->styleSheet());
    }
    button->setStyleSheet(QString::fromLatin1(FLASH_STYLE));
    timer->start();
}

}  // namespace vexlora
