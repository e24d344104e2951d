/*
 * Keeps the two preview boxes on one shared ViewRegion: every zoom, pan, fit or toggle, from
 * either box's signals or from the window's shortcuts, goes through show_region, which clamps the
 * region to the reference picture and sets it on both boxes. The reference is the edited picture's
 * size, falling back to the original's, and the edited box's view size stands for both. The object
 * also builds the edited box's corner controls and a note, and filters the window's key events to
 * show the original while backslash is held.
 */
#include "ui/shell/locked_previews.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include "ui/shell/box_note.h"
#include "ui/shell/key_bindings.h"
#include "ui/shell/preview_view.h"

namespace vexlora {
namespace {

// The checked state styles the histogram control like a pressed one, so it shows whether the
// histogram is on.
constexpr const char* CONTROL_STYLE =
    "QToolButton { background-color: rgba(10, 10, 20, 170); color: #DDDDDD;"
    " border: 1px solid #44445A; border-radius: 3px; padding: 1px 5px; font-size: 8pt; }"
    "QToolButton:hover { border-color: #7777AA; }"
    "QToolButton:pressed, QToolButton:checked { background-color: rgba(0, 64, 170, 210); }";

QToolButton* control(const QString& text, const QString& tip) {
    auto* button = new QToolButton;
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(text);
    button->setFocusPolicy(Qt::NoFocus);  // the keys stay with the window
    button->setStyleSheet(QString::fromLatin1(CONTROL_STYLE));
    return button;
}

}  // namespace

LockedPreviews::LockedPreviews(PreviewBox* original, PreviewBox* edited, QWidget* window)
    : QObject(window), original_(original), edited_(edited) {
    // Both boxes send their zoom, toggle and pan requests here, so acting on either one moves
    // both.
    follow(original_);
    follow(edited_);
    // A new picture (or none) starts at fit; an edit keeps the region, held within the new size.
    connect(original_, &PreviewBox::pictureReplaced, this, [this] { show_region(ViewRegion{}); });
    connect(edited_, &PreviewBox::pictureReplaced, this, [this] {
        show_region(region_);
        // The corner controls show only while the edited box has a picture.
        controls_->setVisible(!edited_->picture().isNull());
    });
    build_controls();
    // The note is made after the controls because it is told to keep clear of them.
    note_ = new BoxNote(edited_);
    note_->keep_clear_of(controls_);
    add_keys(window);
    // The filter sees key events that reach the window itself, including ones a focused child left
    // unhandled.
    window->installEventFilter(this);
}

void LockedPreviews::follow(PreviewBox* box) {
    connect(box, &PreviewBox::zoomStepRequested, this, [this](double steps, QPointF point) {
        show_region(zoom_stepped(region_, steps, point, reference(), view()));
    });
    connect(box, &PreviewBox::toggleRequested, this, [this](QPointF point) {
        // The toggle either zooms to 100 % about the clicked point, when the region is at fit, or
        // returns to fit from any zoom.
        show_region(region_.fit ? zoomed_about(region_, ACTUAL_PIXELS, point, reference(), view())
                                : ViewRegion{});
    });
    connect(box, &PreviewBox::panRequested, this,
            [this](QPointF delta) { show_region(panned(region_, delta, reference(), view())); });
}

// The zoom counts the edited picture's pixels: that is the one being judged.
QSize LockedPreviews::reference() const {
    // With neither picture the size is empty, which show_region turns into the fit region.
    return edited_->picture().isNull() ? original_->picture().size() : edited_->picture().size();
}

QSizeF LockedPreviews::view() const {
    return edited_->view_size();
}

QPointF LockedPreviews::view_middle() const {
    return QPointF(view().width(), view().height()) / 2;
}

void LockedPreviews::show_region(const ViewRegion& region) {
    const QSize size = reference();
    // Clamping keeps the region inside the picture's size, e.g. an edit that makes the picture
    // smaller pulls a panned region back within it.
    region_ = size.isEmpty() ? ViewRegion{} : clamped(region, size, view());
    original_->set_region(region_, size);
    edited_->set_region(region_, size);
}

void LockedPreviews::fit() {
    show_region(ViewRegion{});
}

void LockedPreviews::actual_pixels() {
    show_region(zoomed_about(region_, ACTUAL_PIXELS, view_middle(), reference(), view()));
}

void LockedPreviews::zoom_in() {
    show_region(zoom_stepped(region_, 1, view_middle(), reference(), view()));
}

void LockedPreviews::zoom_out() {
    show_region(zoom_stepped(region_, -1, view_middle(), reference(), view()));
}

void LockedPreviews::cycle_backdrop() {
    // Read from the edited box and set on both, so the two boxes always share one backdrop.
    const Backdrop next = next_backdrop(edited_->backdrop());
    original_->set_backdrop(next);
    edited_->set_backdrop(next);
    show_backdrop_name();
}

void LockedPreviews::show_backdrop_name() {
    const QString name = backdrop_name(edited_->backdrop());
    backdrop_button_->setToolTip(
        QStringLiteral("Backdrop for transparent areas: %1 (B cycles)").arg(name));
    backdrop_button_->setAccessibleDescription(name);
}

void LockedPreviews::toggle_histogram() {
    // Flipping the checked state emits toggled, which build_controls connects to the edited box's
    // histogram, so the H key and a click take the same path.
    histogram_button_->setChecked(!histogram_button_->isChecked());
}

void LockedPreviews::set_comparing(bool comparing) {
    // Comparing needs both pictures; otherwise the edited box keeps its own picture and the badge
    // stays empty.
    const bool possible = !original_->picture().isNull() && !edited_->picture().isNull();
    const bool showing_original = comparing && possible;
    edited_->set_compared_with(showing_original ? original_ : nullptr);
    note_->set_badge(showing_original ? QStringLiteral("Original") : QString());
}

void LockedPreviews::note_briefly(const QString& text) {
    note_->show_briefly(text);
}

void LockedPreviews::build_controls() {
    controls_ = new QWidget;
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    original_button_ = control(QStringLiteral("Original"),
                               QStringLiteral("Hold to see the original (or hold \\)"));
    // Its tooltip is set by show_backdrop_name, which also names the current backdrop.
    backdrop_button_ = control(QStringLiteral("Backdrop"), QString());
    histogram_button_ = control(QStringLiteral("Histogram"), QStringLiteral("Histogram (H)"));
    histogram_button_->setCheckable(true);
    for (QToolButton* button : {original_button_, backdrop_button_, histogram_button_}) {
        row->addWidget(button);
    }
    // Pressed and released, not clicked: the original shows only while the control is held down.
    connect(original_button_, &QToolButton::pressed, this, [this] { set_comparing(true); });
    connect(original_button_, &QToolButton::released, this, [this] { set_comparing(false); });
    connect(backdrop_button_, &QToolButton::clicked, this, &LockedPreviews::cycle_backdrop);
    connect(histogram_button_, &QToolButton::toggled, edited_, &PreviewBox::set_histogram_shown);
    show_backdrop_name();
    edited_->set_corner_widget(controls_);
    // No picture at construction means the controls start hidden until the edited box gets one.
    controls_->setVisible(!edited_->picture().isNull());
}

void LockedPreviews::add_keys(QWidget* window) {
    // Each shortcut calls the member through its pointer on this object.
    const auto key = [this, window](KeyAction keys, void (LockedPreviews::*action)()) {
        add_key_shortcuts(window, keys, [this, action] { (this->*action)(); });
    };
    key(KeyAction::ActualPixels, &LockedPreviews::actual_pixels);
    key(KeyAction::Fit, &LockedPreviews::fit);
    key(KeyAction::ZoomIn, &LockedPreviews::zoom_in);
    key(KeyAction::ZoomOut, &LockedPreviews::zoom_out);
    key(KeyAction::CycleBackdrop, &LockedPreviews::cycle_backdrop);
    key(KeyAction::ToggleHistogram, &LockedPreviews::toggle_histogram);
}

bool LockedPreviews::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key_matches(KeyAction::ShowOriginal, *key)) {
            // Auto-repeats are swallowed but do nothing, so holding the key neither toggles nor
            // flickers the comparison.
            if (!key->isAutoRepeat()) {
                set_comparing(type == QEvent::KeyPress);
            }
            // A matched press or release is consumed, so backslash does not reach anything else
            // once it reaches the window.
            return true;
        }
    } else if (type == QEvent::WindowDeactivate) {
        set_comparing(false);  // the release would go to another window
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vexlora
