#pragma once
// A touch-up in progress: the cut-out being painted with the keep and remove brushes, each
// stroke undoable, and the finished picture with the subject's colours estimated again where the
// strokes went. Widget-free; the brush mode draws it and the edit operation takes `finished()`.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <map>
#include <vector>

#include "imaging/brush_stroke.h"

namespace vexlora {

// The side of the square tiles a touch-up keeps for undo and estimates colours in again.
inline constexpr int TOUCH_UP_TILE = 128;

class TouchUpCanvas {
  public:
    // `cut_out` is copied into a picture of its own here, once, so that no stroke pays for it;
    // `photo` gives "keep" its colours when it has the cut-out's size.
    TouchUpCanvas(const QImage& cut_out, const QImage& photo);

    const QImage& image() const { return image_; }
    const QImage& photo() const { return photo_; }

    // A stroke: its first dab, then a segment to each further point. Each returns the picture's
    // rectangle that changed (empty when nothing could).
    QRect begin_stroke(QPointF point, double radius, BrushAction action);
    QRect extend_stroke(QPointF point);
    void end_stroke();
    bool stroking() const { return stroking_; }

    // Takes the last stroke back; returns the rectangle restored, empty when there was none.
    QRect undo_stroke();
    int stroke_count() const { return int(strokes_.size()); }
    bool changed() const { return !strokes_.empty(); }

    // The tiles the kept strokes touched, in reading order.
    std::vector<QRect> touched_tiles() const;
    // The painted picture with the colour estimate run again on the touched tiles.
    QImage finished() const;

  private:
    struct Stroke {
        std::map<int, QImage> tiles_before;  // tile index -> its pixels before the stroke
        QRect bounds;
    };
    void keep_tiles_before(const QRect& area);
    QRect tile_rect(int index) const;

    QImage image_;
    QImage photo_;
    std::vector<Stroke> strokes_;
    bool stroking_ = false;
    QPointF last_point_;
    double radius_ = 0;
    BrushAction action_ = BrushAction::Keep;
};

// `cut_out` with the subject-colour estimate (subject_colours.h) run again on `tiles` only, from
// `photo`'s colours where it has the cut-out's size (the cut-out's own otherwise) and the
// cut-out's alpha; every pixel outside the tiles is left exactly as it was.
QImage with_subject_colours_on_tiles(const QImage& cut_out, const QImage& photo,
                                     const std::vector<QRect>& tiles);

}  // namespace vexlora
