/*
 * Keeps the crop rectangle in picture pixels and computes each change from the rectangle as it was
 * when the gesture started. drag dispatches by handle. Inside moves the rectangle without resizing
 * it. A free frame moves each grabbed edge on its own. With a fixed ratio, corners go to
 * corner_resize and edges to edge_resize; both size through sized_within, so the ratio and the
 * picture's bounds hold together. span replaces the rectangle from two points, set_ratio restarts
 * it, and handle_at maps a view point to the handle the overlay passes to drag.
 */
#include "ui/tabs/crop_frame.h"

#include <algorithm>
#include <cmath>

namespace vexlora {
namespace {

// One handle can count as two edges: a corner satisfies one horizontal and one vertical predicate.
bool moves_left(CropHandle h) {
    return h == CropHandle::Left || h == CropHandle::TopLeft || h == CropHandle::BottomLeft;
}
bool moves_right(CropHandle h) {
    return h == CropHandle::Right || h == CropHandle::TopRight || h == CropHandle::BottomRight;
}
bool moves_top(CropHandle h) {
    return h == CropHandle::Top || h == CropHandle::TopLeft || h == CropHandle::TopRight;
}
bool moves_bottom(CropHandle h) {
    return h == CropHandle::Bottom || h == CropHandle::BottomLeft || h == CropHandle::BottomRight;
}

// The height that goes with a width at the ratio, and back.
int height_for(int width, const AspectRatio& ratio) {
    // Rounded to the nearest pixel and never below 1. For example, width 320 at 16:9 gives 180.
    return std::max(1, int(std::lround(width * ratio.height / ratio.width)));
}
int width_for(int height, const AspectRatio& ratio) {
    return std::max(1, int(std::lround(height * ratio.width / ratio.height)));
}

// A rectangle of `ratio` whose width is as close to `wanted` as the room allows.
QSize sized_within(int wanted_width, int room_width, int room_height, const AspectRatio& ratio) {
    // Starts from the wanted width, held between 1 and the room's width.
    int width = std::clamp(wanted_width, 1, std::max(1, room_width));
    if (height_for(width, ratio) > room_height) {
        // If the rectangle is too tall, jump to the width that the room's height allows. Then step
        // down one pixel at a time, because rounding in height_for can still overshoot. For
        // example, room 200×80, ratio 2:1 and wanted 300 give width 200 and height 100. That is
        // too tall, so the width drops to width_for(80) = 160, giving 160×80.
        width = std::max(1, std::min(width, width_for(room_height, ratio)));
        while (width > 1 && height_for(width, ratio) > room_height) {
            --width;
        }
    }
    // The final min keeps the height inside the room even at width 1, where the ratio can no
    // longer be met.
    return {width, std::min(height_for(width, ratio), std::max(1, room_height))};
}

QRect free_resize(CropHandle handle, const QRect& start, const QPoint& delta,
                  const QSize& picture) {
    int left = start.left();
    int top = start.top();
    // right and bottom are one past the last pixel, so the width is right - left, unlike
    // QRect::right().
    int right = start.left() + start.width();  // exclusive edges
    int bottom = start.top() + start.height();
    if (moves_left(handle))
        left = std::clamp(left + delta.x(), 0, right - 1);
    if (moves_right(handle))
        right = std::clamp(right + delta.x(), left + 1, picture.width());
    if (moves_top(handle))
        top = std::clamp(top + delta.y(), 0, bottom - 1);
    if (moves_bottom(handle))
        bottom = std::clamp(bottom + delta.y(), top + 1, picture.height());
    return QRect(left, top, right - left, bottom - top);
}

// A corner drag at a fixed ratio: the opposite corner stays, the size follows whichever of the
// pointer's two moves asks for the larger rectangle.
QRect corner_resize(CropHandle handle, const QRect& start, const QPoint& delta,
                    const QSize& picture, const AspectRatio& ratio) {
    const bool left = moves_left(handle);
    const bool top = moves_top(handle);
    // The corner opposite the handle stays put; for a left-side handle, that is the right edge.
    const int fixed_x = left ? start.left() + start.width() : start.left();
    const int fixed_y = top ? start.top() + start.height() : start.top();
    const int wanted_width = start.width() + (left ? -delta.x() : delta.x());
    const int wanted_height = start.height() + (top ? -delta.y() : delta.y());
    // Takes the larger of the wanted width and the width implied by the wanted height, so a mostly
    // vertical drag still grows or shrinks the frame.
    const int wanted = std::max(wanted_width, width_for(std::max(1, wanted_height), ratio));
    // The room runs from the fixed corner to the picture's edge in the direction of the drag.
    const int room_width = left ? fixed_x : picture.width() - fixed_x;
    const int room_height = top ? fixed_y : picture.height() - fixed_y;
    const QSize size = sized_within(wanted, room_width, room_height, ratio);
    return QRect(left ? fixed_x - size.width() : fixed_x, top ? fixed_y - size.height() : fixed_y,
                 size.width(), size.height());
}

// An edge drag at a fixed ratio: the opposite edge stays and the other axis grows or shrinks
// about its centre.
QRect edge_resize(CropHandle handle, const QRect& start, const QPoint& delta, const QSize& picture,
                  const AspectRatio& ratio) {
    const bool horizontal = moves_left(handle) || moves_right(handle);
    if (horizontal) {
        const bool left = moves_left(handle);
        const int fixed_x = left ? start.left() + start.width() : start.left();
        const int wanted = start.width() + (left ? -delta.x() : delta.x());
        const double centre_y = start.top() + start.height() / 2.0;
        // The room on the other axis is twice the distance from the centre to the nearer picture
        // edge, so growing about the centre crosses neither edge. For example, centre_y 100 in a
        // picture 300 high gives 200; the + 0.5 rounds.
        const int room_height =
            int(2 * std::min(centre_y, double(picture.height()) - centre_y) + 0.5);
        const QSize size = sized_within(wanted, left ? fixed_x : picture.width() - fixed_x,
                                        std::max(1, room_height), ratio);
        // Recentres the rectangle, then clamps it into the picture in case rounding pushed it a
        // pixel over.
        const int y = std::clamp(int(std::lround(centre_y - size.height() / 2.0)), 0,
                                 picture.height() - size.height());
        return QRect(left ? fixed_x - size.width() : fixed_x, y, size.width(), size.height());
    }
    const bool top = moves_top(handle);
    const int fixed_y = top ? start.top() + start.height() : start.top();
    const int wanted_height = start.height() + (top ? -delta.y() : delta.y());
    const double centre_x = start.left() + start.width() / 2.0;
    const int room_width = int(2 * std::min(centre_x, double(picture.width()) - centre_x) + 0.5);
    // For a top or bottom edge, the wanted height is turned into a width, so sized_within can work
    // in widths as it does for the other cases.
    const QSize size =
        sized_within(width_for(std::max(1, wanted_height), ratio), std::max(1, room_width),
                     top ? fixed_y : picture.height() - fixed_y, ratio);
    const int x = std::clamp(int(std::lround(centre_x - size.width() / 2.0)), 0,
                             picture.width() - size.width());
    return QRect(x, top ? fixed_y - size.height() : fixed_y, size.width(), size.height());
}

}  // namespace

// The frame's start: the largest centred rectangle of the ratio, or the whole picture.
static QRect starting_rect(const QSize& picture, const std::optional<AspectRatio>& ratio) {
    // With no ratio the frame starts as the whole picture; an empty picture gives an empty
    // rectangle.
    if (!ratio || picture.isEmpty()) {
        return QRect(QPoint(0, 0), picture);
    }
    const PixelRectangle start = largest_centred_rectangle(picture, *ratio);
    return QRect(int(start.left), int(start.top), int(start.width), int(start.height));
}

CropFrame::CropFrame(const QSize& picture, std::optional<AspectRatio> ratio)
    : picture_(picture), ratio_(ratio), rect_(starting_rect(picture, ratio)) {}

void CropFrame::span(const QPointF& from, const QPointF& to) {
    // Floors each coordinate to the pixel it falls on and clamps it into the picture. The max(0,
    // …) keeps the upper bound from going negative on an empty side.
    const auto pixel = [this](qreal v, int side) {
        return std::clamp(int(std::floor(v)), 0, std::max(0, side - 1));
    };
    const int left = pixel(std::min(from.x(), to.x()), picture_.width());
    const int right = pixel(std::max(from.x(), to.x()), picture_.width());
    const int top = pixel(std::min(from.y(), to.y()), picture_.height());
    const int bottom = pixel(std::max(from.y(), to.y()), picture_.height());
    // A QRect built from two points includes both of them, so two points on the same pixel give a
    // 1×1 rectangle.
    rect_ = QRect(QPoint(left, top), QPoint(right, bottom));
}

void CropFrame::set_ratio(std::optional<AspectRatio> ratio) {
    ratio_ = ratio;
    // The current rectangle is dropped, not reshaped to the new ratio.
    rect_ = starting_rect(picture_, ratio_);
}

QRect CropFrame::resized(CropHandle handle, const QRect& start, const QPoint& delta) const {
    if (!ratio_) {
        return free_resize(handle, start, delta, picture_);
    }
    const bool corner =
        (moves_left(handle) || moves_right(handle)) && (moves_top(handle) || moves_bottom(handle));
    return corner ? corner_resize(handle, start, delta, picture_, *ratio_)
                  : edge_resize(handle, start, delta, picture_, *ratio_);
}

void CropFrame::drag(CropHandle handle, const QRect& start, const QPoint& delta) {
    if (handle == CropHandle::None) {
        return;
    }
    if (handle == CropHandle::Inside) {
        rect_ = start;
        // Keeps start's size and clamps its position so the whole rectangle stays inside the
        // picture.
        rect_.moveTo(std::clamp(start.left() + delta.x(), 0, picture_.width() - start.width()),
                     std::clamp(start.top() + delta.y(), 0, picture_.height() - start.height()));
        return;
    }
    rect_ = resized(handle, start, delta);
}

void CropFrame::nudge(int dx, int dy) {
    // A nudge is an inside drag from the current rectangle, so it stops at the edges in the same
    // way.
    drag(CropHandle::Inside, rect_, QPoint(dx, dy));
}

CropHandle handle_at(const QRectF& frame, const QPointF& point, qreal grab) {
    const bool near_left = std::abs(point.x() - frame.left()) <= grab;
    const bool near_right = std::abs(point.x() - frame.right()) <= grab;
    const bool near_top = std::abs(point.y() - frame.top()) <= grab;
    const bool near_bottom = std::abs(point.y() - frame.bottom()) <= grab;
    const bool within_x = point.x() >= frame.left() - grab && point.x() <= frame.right() + grab;
    const bool within_y = point.y() >= frame.top() - grab && point.y() <= frame.bottom() + grab;
    // Points more than `grab` outside the frame are rejected before any edge test.
    if (!within_x || !within_y) {
        return CropHandle::None;
    }
    // Corners are tested before edges, so where two edges are both within reach the corner wins.
    if (near_top && near_left)
        return CropHandle::TopLeft;
    if (near_top && near_right)
        return CropHandle::TopRight;
    if (near_bottom && near_left)
        return CropHandle::BottomLeft;
    if (near_bottom && near_right)
        return CropHandle::BottomRight;
    if (near_left)
        return CropHandle::Left;
    if (near_right)
        return CropHandle::Right;
    if (near_top)
        return CropHandle::Top;
    if (near_bottom)
        return CropHandle::Bottom;
    // A point near no edge counts as inside only if the frame contains it; otherwise it grabs
    // nothing.
    return frame.contains(point) ? CropHandle::Inside : CropHandle::None;
}

}  // namespace vexlora
