/*
 * A preview-mode widget over the preview box that draws the crop frame and turns the mouse and the
 * keys into CropFrame calls. Positions go through the box's to_view and to_picture, so the frame
 * follows zooming and panning, and the box's viewChanged signal repaints it. A press records the
 * point and the rectangle, and each move recomputes the frame from those start values. Every
 * change goes through changed(), which repaints and emits frameChanged with the rectangle in
 * picture pixels. Left presses it does not claim, and all other buttons, are ignored so the box
 * beneath can pan.
 */
#include "ui/tabs/crop_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/shell/key_bindings.h"
#include "ui/shell/preview_view.h"

namespace vexlora {
namespace {

// Measured in view pixels, because handle_at compares view coordinates.
constexpr qreal GRAB_DISTANCE = 8;
constexpr qreal HANDLE_SIZE = 8;
constexpr int NUDGE_LARGE = 10;
const QColor DIM_COLOUR(0, 0, 0, 150);
const QColor FRAME_COLOUR(0, 255, 255);
const QColor THIRDS_COLOUR(255, 255, 255, 110);

// Each handle gets its resize or move cursor; None falls through to the crosshair.
Qt::CursorShape cursor_for(CropHandle handle) {
    switch (handle) {
        case CropHandle::Inside:
            return Qt::SizeAllCursor;
        case CropHandle::Left:
        case CropHandle::Right:
            return Qt::SizeHorCursor;
        case CropHandle::Top:
        case CropHandle::Bottom:
            return Qt::SizeVerCursor;
        case CropHandle::TopLeft:
        case CropHandle::BottomRight:
            return Qt::SizeFDiagCursor;
        case CropHandle::TopRight:
        case CropHandle::BottomLeft:
            return Qt::SizeBDiagCursor;
        case CropHandle::None:
            break;
    }
    return Qt::CrossCursor;
}

}  // namespace

CropOverlay::CropOverlay(PreviewBox* preview, const QSize& picture,
                         std::optional<AspectRatio> ratio, const QString& hint)
    : PreviewMode(preview, hint, View::WholePicture), preview_(preview), frame_(picture, ratio) {
    // Strong focus and the setFocus call below let the arrow keys reach keyPressEvent. Mouse
    // tracking delivers moves with no button held, so the cursor can follow the handle under it.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Crop frame"));
    connect(preview, &PreviewBox::viewChanged, this, qOverload<>(&QWidget::update));
    setFocus();
}

CropHandle CropOverlay::grabbed_at(QPointF point) const {
    // While a new frame is still to be drawn, the existing rectangle cannot be grabbed, so the
    // first press always starts drawing.
    if (draws_new_ && !drawn_) {
        return CropHandle::None;
    }
    // Handles are found in view coordinates, so the grab distance stays the same on screen at any
    // zoom.
    return handle_at(to_view(frame_.rect()), point, GRAB_DISTANCE);
}

void CropOverlay::set_ratio(std::optional<AspectRatio> ratio) {
    frame_.set_ratio(ratio);
    changed();
}

QRectF CropOverlay::to_view(const QRect& picture_rect) const {
    const QPointF top_left = preview_->to_view(QPointF(picture_rect.left(), picture_rect.top()));
    // The bottom-right corner uses exclusive edges, so the view rectangle covers the whole last
    // pixel.
    const QPointF bottom_right = preview_->to_view(QPointF(
        picture_rect.left() + picture_rect.width(), picture_rect.top() + picture_rect.height()));
    return QRectF(top_left, bottom_right);
}

void CropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The picture's area cut to the widget, so the dimming never paints past the picture or the
    // widget.
    const QRectF area = to_view(QRect(QPoint(0, 0), frame_.picture())).intersected(QRectF(rect()));
    const QRectF frame = to_view(frame_.rect());
    QPainterPath outside;
    outside.addRect(area);
    outside.addRect(frame);
    // save and restore confine the clip to the dimming, so the frame lines and handles drawn
    // afterwards are not cut at the picture's edge.
    painter.save();
    painter.setClipRect(area);
    painter.fillPath(outside, DIM_COLOUR);  // odd-even fill: only what lies outside the frame
    painter.restore();

    painter.setPen(QPen(THIRDS_COLOUR, 1));
    for (int i = 1; i < 3; ++i) {
        // The two lines at one third and two thirds of each side.
        const qreal x = frame.left() + frame.width() * i / 3;
        const qreal y = frame.top() + frame.height() * i / 3;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    painter.setPen(QPen(FRAME_COLOUR, 1.5));
    painter.drawRect(frame);
    painter.setBrush(FRAME_COLOUR);
    // Handles are centred on the corners and are HANDLE_SIZE view pixels square at any zoom.
    for (const QPointF& corner :
         {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
        painter.drawRect(QRectF(corner.x() - HANDLE_SIZE / 2, corner.y() - HANDLE_SIZE / 2,
                                HANDLE_SIZE, HANDLE_SIZE));
    }

    // The size in picture pixels, not view pixels.
    const QString size_text =
        QStringLiteral("%1 × %2").arg(frame_.rect().width()).arg(frame_.rect().height());
    painter.setPen(Qt::white);
    // In the frame's lower-left corner (the box's own controls sit in its top-right one), above
    // the hint line.
    QRectF text_box(frame.left() + 4, frame.bottom() - 22, 140, 18);
    const qreal hint_top = hint_area().top() - 4;
    // When the frame's bottom is close to the hint, the label is lifted to sit above it.
    if (text_box.bottom() > hint_top) {
        text_box.moveBottom(hint_top);
    }
    painter.fillRect(text_box, QColor(0, 0, 0, 160));
    painter.drawText(text_box, Qt::AlignCenter, size_text);
}

void CropOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();  // the box beneath pans with the middle button
        return;
    }
    dragging_ = grabbed_at(event->position());
    // Drawing starts only in draw-new mode and only when no handle was hit. Together with
    // grabbed_at, this makes the first press draw.
    drawing_ = draws_new_ && dragging_ == CropHandle::None;
    if (!drawing_ && dragging_ == CropHandle::None) {
        event->ignore();  // outside the frame: the box beneath pans
        return;
    }
    press_point_ = event->position();
    // The start values that every later move in this drag is computed from.
    press_rect_ = frame_.rect();
    setFocus();
}

void CropOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (drawing_) {
        // Each move spans from the press point, so no ratio is kept while drawing.
        frame_.span(preview_->to_picture(press_point_), preview_->to_picture(event->position()));
        changed();
        return;
    }
    if (dragging_ == CropHandle::None) {
        // With no drag, only the cursor changes, and the event passes on so the box can pan.
        update_cursor(grabbed_at(event->position()));
        event->ignore();
        return;
    }
    // The pointer's travel in picture pixels, rounded per axis before it reaches drag.
    const QPointF moved =
        preview_->to_picture(event->position()) - preview_->to_picture(press_point_);
    frame_.drag(dragging_, press_rect_,
                QPoint(int(std::lround(moved.x())), int(std::lround(moved.y()))));
    changed();
}

void CropOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Release ends any drag. A finished drawing sets drawn_, after which the frame's handles can
    // be grabbed.
    dragging_ = CropHandle::None;
    if (drawing_) {
        drawing_ = false;
        drawn_ = true;
        // The last span uses the release point, which may differ from the last move.
        frame_.span(preview_->to_picture(press_point_), preview_->to_picture(event->position()));
        changed();
    }
}

void CropOverlay::keyPressEvent(QKeyEvent* event) {
    if (!key_matches(KeyAction::NudgeFrame, *event)) {
        QWidget::keyPressEvent(event);  // Enter and Esc reach the window's mode keys
        return;
    }
    // Shift makes each step NUDGE_LARGE pixels.
    const int step = event->modifiers() & Qt::ShiftModifier ? NUDGE_LARGE : 1;
    switch (event->key()) {
        case Qt::Key_Left:
            frame_.nudge(-step, 0);
            break;
        case Qt::Key_Right:
            frame_.nudge(step, 0);
            break;
        case Qt::Key_Up:
            frame_.nudge(0, -step);
            break;
        case Qt::Key_Down:
            frame_.nudge(0, step);
            break;
        // Keys that match NudgeFrame but are not arrows do nothing and emit no change.
        default:
            return;
    }
    changed();
}

void CropOverlay::update_cursor(CropHandle handle) {
    setCursor(cursor_for(handle));
}

void CropOverlay::changed() {
    // Repaints first, then reports the rectangle in picture pixels to listeners.
    update();
    emit frameChanged(frame_.rect());
}

}  // namespace vexlora
