#pragma once
// The frame mode over the edited preview (the crop frame, the Select Subject box): the rectangle
// with its handles and rule-of-thirds lines, the outside dimmed, the size in the picture's pixels.
// It draws over the box only (the picture itself is never redrawn while dragging), maps through
// the box's own picture-to-view mapping so it works at any zoom, and turns the mouse and the
// arrow keys into CropFrame's calls; the wheel still zooms the box beneath, and a drag outside
// the frame pans it.

#include <QPoint>
#include <QRect>

#include "ui/shell/preview_mode.h"
#include "ui/tabs/crop_frame.h"

namespace vexlora {

class CropOverlay : public PreviewMode {
    Q_OBJECT
  public:
    // Covers `preview`, which shows a picture of `picture` pixels; the whole picture in view.
    CropOverlay(PreviewBox* preview, const QSize& picture, std::optional<AspectRatio> ratio,
                const QString& hint);

    const CropFrame& frame() const { return frame_; }
    // For choosing a box rather than trimming the picture: the first press draws the rectangle
    // from where it is, and so does a press outside it later; its corners, edges and inside then
    // change it as the crop frame's do.
    void draw_new_rectangles() { draws_new_ = true; }
    bool drawn() const { return drawn_; }
    void set_ratio(std::optional<AspectRatio> ratio);

    // A rectangle of the picture's pixels in the overlay's coordinates.
    QRectF to_view(const QRect& picture_rect) const;

  signals:
    void frameChanged(const QRect& picture_rect);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void update_cursor(CropHandle handle);
    // Where a press at `point` takes hold of the frame; None starts a new one or pans.
    CropHandle grabbed_at(QPointF point) const;
    void changed();

    PreviewBox* preview_;
    CropFrame frame_;
    CropHandle dragging_ = CropHandle::None;
    bool draws_new_ = false;
    bool drawn_ = false;
    bool drawing_ = false;
    QPointF press_point_;
    QRect press_rect_;
};

}  // namespace vexlora
