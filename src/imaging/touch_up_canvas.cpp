/*
 * Keeps a touch-up's painted cut-out plus an undo record per stroke: before each brush segment
 * paints, every tile its rectangle covers is copied once for that stroke, and undo copies those
 * tiles back. Calls run begin_stroke, extend_stroke, end_stroke; begin_stroke and undo_stroke
 * close any open stroke first. finished() gathers the tiles all kept strokes touched and reruns
 * the subject-colour estimate on each, with a margin, using the photo's colours and the painted
 * alpha.
 */
#include "imaging/touch_up_canvas.h"

#include <set>

#include "imaging/subject_colours.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Beyond the largest reach of the estimate's two box windows, so a tile's estimate from its
// neighbourhood equals the one from the whole picture.
constexpr int ESTIMATE_MARGIN = 64;

}  // namespace

TouchUpCanvas::TouchUpCanvas(const QImage& cut_out, const QImage& photo)
    : image_(to_working_image(cut_out)) {
    image_.detach();
    // With a different size, photo_ stays null.
    if (photo.size() == image_.size()) {
        photo_ = to_working_image(photo);
    }
}

QRect TouchUpCanvas::tile_rect(int index) const {
    // Tiles per row, rounded up: a width of 300 gives 3, so index 7 is column 1, row 2, at (128,
    // 256); the intersection trims tiles in the last column and row to the picture.
    const int across = (image_.width() + TOUCH_UP_TILE - 1) / TOUCH_UP_TILE;
    return QRect((index % across) * TOUCH_UP_TILE, (index / across) * TOUCH_UP_TILE, TOUCH_UP_TILE,
                 TOUCH_UP_TILE)
        .intersected(image_.rect());
}

void TouchUpCanvas::keep_tiles_before(const QRect& area) {
    if (area.isEmpty() || strokes_.empty()) {
        return;
    }
    Stroke& stroke = strokes_.back();
    const int across = (image_.width() + TOUCH_UP_TILE - 1) / TOUCH_UP_TILE;
    for (int row = area.top() / TOUCH_UP_TILE; row <= area.bottom() / TOUCH_UP_TILE; ++row) {
        for (int column = area.left() / TOUCH_UP_TILE; column <= area.right() / TOUCH_UP_TILE;
             ++column) {
            const int index = row * across + column;
            // Only a tile's first copy in a stroke is kept, so undo returns it to its state before
            // the stroke, not before a later segment.
            if (stroke.tiles_before.count(index) == 0) {
                stroke.tiles_before.emplace(index, image_.copy(tile_rect(index)));
            }
        }
    }
    stroke.bounds |= area;
}

QRect TouchUpCanvas::begin_stroke(QPointF point, double radius, BrushAction action) {
    // Closing a stroke left open drops it if it recorded no tiles.
    end_stroke();
    strokes_.emplace_back();
    stroking_ = true;
    last_point_ = point;
    radius_ = radius;
    action_ = action;
    return extend_stroke(point);
}

QRect TouchUpCanvas::extend_stroke(QPointF point) {
    if (!stroking_) {
        return {};
    }
    // On begin_stroke, from equals point, so the segment is a single dab.
    const QPointF from = last_point_;
    last_point_ = point;
    keep_tiles_before(brush_segment_rect(from, point, radius_, image_.size()));
    return paint_brush_segment(image_, photo_, from, point, radius_, action_);
}

void TouchUpCanvas::end_stroke() {
    // Only the stroke just drawn can be empty; earlier strokes have been checked when they ended.
    if (stroking_ && !strokes_.empty() && strokes_.back().tiles_before.empty()) {
        strokes_.pop_back();  // a stroke wholly outside the picture leaves nothing to undo
    }
    stroking_ = false;
}

QRect TouchUpCanvas::undo_stroke() {
    end_stroke();
    if (strokes_.empty()) {
        return {};
    }
    const Stroke stroke = std::move(strokes_.back());
    strokes_.pop_back();
    QRect restored;
    for (const auto& [index, pixels] : stroke.tiles_before) {
        const QRect tile = tile_rect(index);
        for (int y = 0; y < tile.height(); ++y) {
            // Four bytes per pixel; each saved tile is a copy of image_'s own pixels, so it has
            // the same format.
            std::copy_n(pixels.constScanLine(y), 4 * tile.width(),
                        image_.scanLine(tile.top() + y) + 4 * tile.left());
        }
        restored |= tile;
    }
    return restored;
}

std::vector<QRect> TouchUpCanvas::touched_tiles() const {
    // The set merges tiles touched by several strokes and orders them by index, which is reading
    // order.
    std::set<int> indexes;
    for (const Stroke& stroke : strokes_) {
        for (const auto& entry : stroke.tiles_before) {
            indexes.insert(entry.first);
        }
    }
    std::vector<QRect> tiles;
    tiles.reserve(indexes.size());
    for (int index : indexes) {
        tiles.push_back(tile_rect(index));
    }
    return tiles;
}

QImage TouchUpCanvas::finished() const {
    return with_subject_colours_on_tiles(image_, photo_, touched_tiles());
}

QImage with_subject_colours_on_tiles(const QImage& cut_out, const QImage& photo,
                                     const std::vector<QRect>& tiles) {
    QImage result = to_working_image(cut_out);
    const bool photo_colours =
        photo.size() == result.size() && photo.format() == QImage::Format_RGBA8888;
    for (const QRect& tile : tiles) {
        // The tile grown by the margin and clipped to the picture; a tile at the corner gets
        // margin only on its inner sides.
        const QRect area =
            tile.adjusted(-ESTIMATE_MARGIN, -ESTIMATE_MARGIN, ESTIMATE_MARGIN, ESTIMATE_MARGIN)
                .intersected(result.rect());
        if (area.isEmpty()) {
            continue;
        }
        // The estimate reads the photo's colours under the painted alpha, never an earlier
        // estimate's, so a kept edge loses the old background's fringe.
        QImage source = cut_out.copy(area).convertToFormat(QImage::Format_RGBA8888);
        if (photo_colours) {
            for (int y = 0; y < area.height(); ++y) {
                const uchar* from = photo.constScanLine(area.top() + y) + 4 * area.left();
                uchar* to = source.scanLine(y);
                for (int x = 0; x < area.width(); ++x) {
                    std::copy_n(from + 4 * x, 3, to + 4 * x);
                }
            }
        }
        const QImage estimated = with_subject_colours(std::move(source));
        // The estimate covers the whole area, but only the tile's part is copied back, so the
        // margin serves as context and never changes result.
        const QPoint offset = tile.topLeft() - area.topLeft();
        for (int y = 0; y < tile.height(); ++y) {
            std::copy_n(estimated.constScanLine(offset.y() + y) + 4 * offset.x(), 4 * tile.width(),
                        result.scanLine(tile.top() + y) + 4 * tile.left());
        }
    }
    return result;
}

}  // namespace vexlora

namespace vexlora {}  // namespace vexlora
