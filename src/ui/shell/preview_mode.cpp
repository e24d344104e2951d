/*
 * Implements the edited preview's mode layer and its one-mode slot. A PreviewMode is a translucent
 * child laid over its PreviewBox and kept at the box's size by an event filter on the box. As it
 * is built it registers with the box's PreviewModes, which cancels any other active mode. Applying
 * only emits a signal for the owner. Cancel and finish both pass through end(), which runs once,
 * hands the focus back to the box, emits ended and schedules the deletion.
 */
#include "ui/shell/preview_mode.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

#include "ui/shell/key_bindings.h"
#include "ui/shell/preview_view.h"

namespace vexlora {
namespace {

constexpr int HINT_MARGIN = 6;
constexpr const char* HINT_STYLE =
    "QLabel { background-color: rgba(10, 10, 20, 190); color: #E6E6E6; border-radius: 3px;"
    " padding: 3px 8px; font-size: 9pt; }";

}  // namespace

PreviewMode::PreviewMode(PreviewBox* box, const QString& hint, View view)
    : QWidget(box), box_(box), hint_label_(new QLabel(hint, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    hint_label_->setObjectName(QStringLiteral("mode_hint"));
    hint_label_->setStyleSheet(QString::fromLatin1(HINT_STYLE));
    hint_label_->setWordWrap(true);
    hint_label_->setAlignment(Qt::AlignCenter);
    hint_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An empty hint hides the label, so no dark strip is drawn over the box.
    hint_label_->setHidden(hint.isEmpty());
    setGeometry(box->rect());
    box->installEventFilter(this);
    // Registering here cancels any other active mode before this one shows.
    box->modes().begin(this, view);
    show();
    raise();
}

PreviewMode::~PreviewMode() = default;

QString PreviewMode::hint() const {
    return hint_label_->text();
}

QRect PreviewMode::hint_area() const {
    return hint_label_->geometry();
}

void PreviewMode::request_apply() {
    if (ended_ || applying_) {
        return;
    }
    // A handler of applyRequested may destroy the mode, so applying_ is reset only if the object
    // still exists.
    const QPointer<PreviewMode> alive(this);
    // While applying_ is set, PreviewModes::cancel leaves the mode alone, and further apply
    // requests are ignored until the handler returns.
    applying_ = true;
    emit applyRequested();
    if (alive) {
        applying_ = false;
    }
}

void PreviewMode::cancel() {
    if (ended_) {
        return;
    }
    emit cancelled();
    end();
}

void PreviewMode::finish() {
    end();
}

void PreviewMode::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    // The keys go back to the preview, not to whichever field comes next in the focus chain.
    const bool had_focus = isAncestorOf(QApplication::focusWidget()) || hasFocus();
    hide();
    if (had_focus) {
        box_->setFocus(Qt::OtherFocusReason);
    }
    emit ended();
    // The deletion is deferred, so the ended handlers and the caller can still touch the mode.
    // active() already reports null because ended_ is set.
    deleteLater();
}

void PreviewMode::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Example: a mode 600 wide gives a label 588 wide. Its height comes from the wrapped text, and
    // it sits 6 pixels above the bottom edge.
    const int width = qMax(0, this->width() - 2 * HINT_MARGIN);
    const int height = hint_label_->heightForWidth(width);
    hint_label_->setGeometry(HINT_MARGIN, this->height() - height - HINT_MARGIN, width, height);
}

bool PreviewMode::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::Resize) {
        // The layer keeps covering the whole box as the box resizes; the event is passed on, not
        // consumed.
        setGeometry(box_->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewModes::begin(PreviewMode* mode, PreviewMode::View view) {
    // Beginning the same mode again does not cancel it.
    if (active() && active_ != mode) {
        active_->cancel();
    }
    active_ = mode;
    if (view == PreviewMode::View::WholePicture) {
        emit wholePictureNeeded();
    }
}

void PreviewModes::cancel() {
    if (active() && !active_->applying()) {
        active_->cancel();
    }
}

void PreviewModes::take_keys_of(QWidget* window) {
    window->installEventFilter(this);
}

bool PreviewModes::eventFilter(QObject* watched, QEvent* event) {
    // Only the apply and cancel keys are taken, and only while a mode is active; every other event
    // passes through.
    if (active() && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key_matches(KeyAction::ApplyMode, key)) {
            active_->request_apply();
            return true;
        }
        if (key_matches(KeyAction::CancelMode, key)) {
            active_->cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vexlora
