/*
 * The overlay turns button presses and drags into strokes on its TouchUpCanvas. It adds each
 * changed picture rectangle to painted_ and repaints only that rectangle, mapped into view
 * coordinates. paintEvent draws the painted region by rendering the canvas image at the box's
 * scale into a reused frame, then draws the brush outline on top. The radius is held in picture
 * pixels, so the outline's size on screen follows the zoom and the device pixel ratio. At
 * ShortcutOverride the overlay claims the keys it owns, so the window's shortcuts never see them.
 */
#include "ui/tabs/touch_up_overlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "ui/shell/key_bindings.h"
#include "ui/shell/preview_view.h"

namespace vexlora {
namespace {

// Picture-pixel bounds on the radius, applied by the constructor and by set_radius.
constexpr double MIN_RADIUS = 1;
constexpr double MAX_RADIUS = 2000;
// Radius multiplier per step; wheel sizing raises it to the notch count, so two notches up from 10
// give 10 × 1.44 = 14.4.
constexpr double SIZE_STEP = 1.2;           // one wheel notch or bracket key
constexpr double START_VIEW_RADIUS = 20;    // the brush first shows this many view pixels wide
const QColor BOX_COLOUR(0x1A, 0x1A, 0x26);  // the box's own background
const QColor OUTLINE_COLOUR(255, 255, 255);
const QColor OUTLINE_SHADOW(0, 0, 0, 160);
const char* const HINT =
    "Left keeps, right or Alt+left removes · [ ] or Ctrl+wheel sizes the brush · "
    "Enter applies, Esc cancels";

// The mode's own keys, which win over the window's shortcuts (Ctrl+Z undoes a stroke, not an
// edit).
bool own_key(const QKeyEvent& key) {
    return key_matches(KeyAction::UndoStroke, key) || key_matches(KeyAction::BrushSmaller, key) ||
           key_matches(KeyAction::BrushLarger, key);
}

}  // namespace

TouchUpOverlay::TouchUpOverlay(PreviewBox* preview, const QImage& cut_out, const QImage& photo)
    : PreviewMode(preview, QString::fromUtf8(HINT), View::AsItIs),
      preview_(preview),
      canvas_(cut_out, photo) {
    // Keeps the division below finite if the box reports a zero scale.
    const double scale = std::max(preview->scale(), 1e-6);
    // Converts the 20 view pixels to picture pixels; at scale 0.5 and ratio 2 that is 20 × 2 / 0.5
    // = 80, which outline_rect maps back to 80 × 0.5 / 2 = 20.
    radius_ = std::clamp(START_VIEW_RADIUS * preview->devicePixelRatioF() / scale, MIN_RADIUS,
                         MAX_RADIUS);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::BlankCursor);
    setAccessibleName(QStringLiteral("Touch-up brush"));
    // A pan or zoom moves every painted pixel and the outline, so the whole overlay repaints.
    connect(preview, &PreviewBox::viewChanged, this, qOverload<>(&QWidget::update));
    setFocus();
}

void TouchUpOverlay::set_radius(double radius) {
    // The old outline's area is repainted with the new one, so a shrinking brush leaves no stale
    // ring.
    const QRect before = outline_rect();
    radius_ = std::clamp(radius, MIN_RADIUS, MAX_RADIUS);
    update(before | outline_rect());
}

bool TouchUpOverlay::undo_stroke() {
    const QRect restored = canvas_.undo_stroke();
    // An empty rectangle means no stroke was left to undo.
    if (restored.isEmpty()) {
        return false;
    }
    picture_changed(restored);
    return true;
}

QRect TouchUpOverlay::view_rect(const QRect& picture_rect) const {
    const QPointF top_left = preview_->to_view(QPointF(picture_rect.topLeft()));
    const QPointF bottom_right = preview_->to_view(QPointF(
        picture_rect.left() + picture_rect.width(), picture_rect.top() + picture_rect.height()));
    // The one-pixel margin covers rounding at the mapped edges.
    return QRectF(top_left, bottom_right).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect TouchUpOverlay::outline_rect() const {
    if (!cursor_inside_) {
        return {};
    }
    // The extra 3 view pixels cover the 3-pixel-wide shadow pen drawn around the circle.
    const double view_radius = radius_ * preview_->scale() / preview_->devicePixelRatioF() + 3;
    return QRectF(cursor_.x() - view_radius, cursor_.y() - view_radius, 2 * view_radius,
                  2 * view_radius)
        .toAlignedRect();
}

void TouchUpOverlay::picture_changed(const QRect& picture_rect) {
    if (picture_rect.isEmpty()) {
        return;
    }
    // The region only grows; every later paint draws these pixels from the canvas.
    painted_ += picture_rect;
    update(view_rect(picture_rect));
}

void TouchUpOverlay::move_outline(QPointF point) {
    const QRect before = outline_rect();
    cursor_ = point;
    cursor_inside_ = true;
    update(before | outline_rect());
}

void TouchUpOverlay::paint_painted_region(QPainter& painter, const QRect& dirty) {
    const QImage& image = canvas_.image();
    // The dirty view rectangle is mapped back to picture space, clipped to the image and the
    // painted region, so the work is bounded by what changed.
    const QPointF from = preview_->to_picture(QPointF(dirty.topLeft()));
    const QPointF to =
        preview_->to_picture(QPointF(dirty.left() + dirty.width(), dirty.top() + dirty.height()));
    const QRegion parts =
        painted_.intersected(QRectF(from, to).toAlignedRect().intersected(image.rect()));
    if (parts.isEmpty()) {
        return;
    }
    QRegion shown_parts;
    for (const QRect& part : parts) {
        shown_parts += view_rect(part).intersected(dirty);
    }
    // The dirty part of the view drawn as the zoomed box draws it, reading only the picture's
    // pixels under it: a frame costs the changed view pixels, whatever the picture's size.
    const qreal ratio = devicePixelRatioF();
    // Floor and ceil widen the rectangle to whole device pixels, with one more for rounding; left
    // 3, width 5, ratio 1.5 gives left 4, width 8 + 1 = 9.
    const QRect device(QPoint(qFloor(dirty.left() * ratio), qFloor(dirty.top() * ratio)),
                       QSize(qCeil(dirty.width() * ratio) + 1, qCeil(dirty.height() * ratio) + 1));
    // The frame is reallocated only when the dirty size changes.
    if (frame_.size() != device.size()) {
        frame_ = QImage(device.size(), QImage::Format_RGBA8888_Premultiplied);
    }
    // Where the picture's origin falls inside the frame, in device pixels.
    const QPointF origin = preview_->to_view(QPointF(0, 0)) * ratio - QPointF(device.topLeft());
    render_scaled_view(image, preview_->scale(), origin, frame_, scratch_);
    frame_.setDevicePixelRatio(ratio);
    painter.save();
    painter.setClipRegion(shown_parts, Qt::IntersectClip);
    // The backdrop goes under the frame so transparent pixels show what the box would show.
    if (preview_->backdrop() == Backdrop::BOX_COLOUR) {
        painter.fillRect(dirty, BOX_COLOUR);
    } else {
        preview_->paint_backdrop(painter, QRectF(dirty));
    }
    painter.drawImage(QPointF(device.topLeft()) / ratio, frame_);
    painter.restore();
}

void TouchUpOverlay::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (!painted_.isEmpty()) {
        paint_painted_region(painter, event->rect());
    }
    if (cursor_inside_) {
        const double view_radius = radius_ * preview_->scale() / preview_->devicePixelRatioF();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(OUTLINE_SHADOW, 3));
        painter.drawEllipse(cursor_, view_radius, view_radius);
        painter.setPen(QPen(OUTLINE_COLOUR, 1));
        painter.drawEllipse(cursor_, view_radius, view_radius);
    }
}

void TouchUpOverlay::mousePressEvent(QMouseEvent* event) {
    setFocus();
    BrushAction action;
    if (event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier))) {
        action = BrushAction::Remove;
    } else if (event->button() == Qt::LeftButton) {
        action = BrushAction::Keep;
    } else {
        event->ignore();  // the box beneath pans with the middle button
        return;
    }
    move_outline(event->position());
    // begin_stroke returns the picture rectangle it changed; the point goes from view to picture
    // coordinates first.
    picture_changed(canvas_.begin_stroke(preview_->to_picture(event->position()), radius_, action));
}

void TouchUpOverlay::mouseMoveEvent(QMouseEvent* event) {
    move_outline(event->position());
    if (canvas_.stroking()) {
        picture_changed(canvas_.extend_stroke(preview_->to_picture(event->position())));
    }
}

void TouchUpOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // The stroke ends only once neither brush button is still held, so releasing one of two keeps
    // it going.
    if (canvas_.stroking() && !(event->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        canvas_.end_stroke();
    }
}

void TouchUpOverlay::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the box beneath zooms
        return;
    }
    // 120 units make one notch; finer wheels give fractional steps.
    const double notches = event->angleDelta().y() / 120.0;
    set_radius(radius_ * std::pow(SIZE_STEP, notches));
    event->accept();
}

void TouchUpOverlay::keyPressEvent(QKeyEvent* event) {
    if (key_matches(KeyAction::UndoStroke, *event)) {
        undo_stroke();
    } else if (key_matches(KeyAction::BrushSmaller, *event)) {
        set_radius(radius_ / SIZE_STEP);
    } else if (key_matches(KeyAction::BrushLarger, *event)) {
        set_radius(radius_ * SIZE_STEP);
    } else {
        // Keys the mode does not own fall through to the base handler.
        QWidget::keyPressEvent(event);  // Enter and Esc reach the window's mode keys
    }
}

void TouchUpOverlay::leaveEvent(QEvent*) {
    const QRect before = outline_rect();
    cursor_inside_ = false;
    // Only the outline's last area needs clearing.
    update(before);
}

bool TouchUpOverlay::event(QEvent* event) {
    // Accepting the override sends the key to keyPressEvent instead of to a window shortcut.
    if (event->type() == QEvent::ShortcutOverride && own_key(static_cast<QKeyEvent&>(*event))) {
        event->accept();
        return true;
    }
    return PreviewMode::event(event);
}

}  // namespace vexlora
