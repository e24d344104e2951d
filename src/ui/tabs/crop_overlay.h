#pragma once
// The crop mode's layer over the edited preview: the rectangle with its handles and rule-of-thirds
// lines, the outside dimmed, the size in the picture's pixels. It draws over the box only (the
// picture itself is never redrawn while dragging), maps through the box's own picture-to-view
// mapping so it works at any zoom, and turns the mouse and the keys into CropFrame's calls; the
// wheel still zooms the box beneath.

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "ui/tabs/crop_frame.h"

namespace vexlora {

class PreviewBox;

class CropOverlay : public QWidget {
    Q_OBJECT
  public:
    // Covers `preview`, which shows a picture of `picture` pixels.
    CropOverlay(PreviewBox* preview, const QSize& picture, std::optional<AspectRatio> ratio);

    const CropFrame& frame() const { return frame_; }
    // From now on a press starts a new rectangle from where it is, and its release applies it
    // (for choosing a box rather than trimming the picture).
    void draw_new_rectangles() { draws_new_ = true; }
    void set_ratio(std::optional<AspectRatio> ratio);

    // A rectangle of the picture's pixels in the overlay's coordinates.
    QRectF to_view(const QRect& picture_rect) const;

  signals:
    void applyRequested();
    void cancelRequested();
    void frameChanged(const QRect& picture_rect);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void update_cursor(CropHandle handle);
    void changed();

    PreviewBox* preview_;
    CropFrame frame_;
    CropHandle dragging_ = CropHandle::None;
    bool draws_new_ = false;
    bool drawing_ = false;
    QPointF press_point_;
    QRect press_rect_;
};

}  // namespace vexlora
