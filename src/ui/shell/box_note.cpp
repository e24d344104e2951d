/*
 * A label over a preview box that shows one of two texts. A brief note takes precedence over the
 * badge while its single-shot timer runs, and the badge returns when the timer fires. Every change
 * goes through show_current, which sizes, places and raises the label, or hides it when both texts
 * are empty. Event filters on the box and on the sibling to avoid keep the note above later
 * children and re-place it as that sibling moves, resizes, shows or hides.
 */
#include "ui/shell/box_note.h"

#include <QEvent>

namespace vexlora {
namespace {

constexpr int CORNER_MARGIN = 6;
constexpr const char* NOTE_STYLE =
    "QLabel { background-color: rgba(10, 10, 20, 190); color: #FFFFFF; font-weight: bold;"
    " border: 1px solid #7777AA; border-radius: 3px; padding: 2px 6px; }";

}  // namespace

BoxNote::BoxNote(QWidget* box) : QLabel(box) {
    setStyleSheet(QString::fromLatin1(NOTE_STYLE));
    // Clicks and drags pass through to the box beneath the note.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    brief_timer_.setSingleShot(true);
    brief_timer_.setInterval(BRIEF_MS);
    connect(&brief_timer_, &QTimer::timeout, this, [this] {
        brief_.clear();
        show_current();
    });
    box->installEventFilter(this);
    hide();
}

void BoxNote::set_badge(const QString& text) {
    badge_ = text;
    show_current();
}

void BoxNote::show_briefly(const QString& text) {
    brief_ = text;
    // Restarting the timer means a second note within BRIEF_MS replaces the first and gets the
    // full interval.
    brief_timer_.start();
    show_current();
}

void BoxNote::keep_clear_of(QWidget* widget) {
    keep_clear_of_ = widget;
    widget->installEventFilter(this);
    if (isVisible()) {
        place();
    }
}

void BoxNote::place() {
    QRect area(QPoint(CORNER_MARGIN, CORNER_MARGIN), size());
    // Example: the note sits at (6,6) at 80x20, and the controls' geometry spans y 4..30, so the
    // two intersect. The note's top then moves to 30 + 1 + 6 = 37.
    if (keep_clear_of_ && keep_clear_of_->isVisible() &&
        area.intersects(keep_clear_of_->geometry())) {
        area.moveTop(keep_clear_of_->geometry().bottom() + 1 + CORNER_MARGIN);
    }
    move(area.topLeft());
}

void BoxNote::show_current() {
    // A brief note hides the badge without clearing it, so the badge can come back afterwards.
    const QString& text = brief_.isEmpty() ? badge_ : brief_;
    if (text.isEmpty()) {
        hide();
        return;
    }
    setText(text);
    adjustSize();
    place();
    show();
    raise();
}

// Over whatever else is drawn on the box (a straighten preview, a crop frame), and clear of its
// controls as they move with the box's width.
bool BoxNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible()) {
        raise();
    }
    const QEvent::Type type = event->type();
    if (watched == keep_clear_of_ && isVisible() &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
         type == QEvent::Hide)) {
        place();
    }
    // The filter only watches; it never consumes the box's or the sibling's events.
    return QLabel::eventFilter(watched, event);
}

}  // namespace vexlora
