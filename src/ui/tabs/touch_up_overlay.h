#pragma once
// The touch-up mode's layer over the edited preview: the keep brush on the left button, the
// remove brush on the right one (or with Alt), its size by Ctrl+wheel and the [ and ] keys, its
// outline under the cursor. It paints the strokes on its TouchUpCanvas and redraws only the part
// of the box a stroke changed, through the box's picture-to-view mapping, so it works at any zoom
// and a stroke on a large picture costs its own rectangle. The plain wheel still zooms the box,
// and a drag with the middle button pans it.

#include <QPointF>
#include <QRegion>

#include "imaging/scaled_view.h"
#include "imaging/touch_up_canvas.h"
#include "ui/shell/preview_mode.h"

namespace vexlora {

class TouchUpOverlay : public PreviewMode {
    Q_OBJECT
  public:
    TouchUpOverlay(PreviewBox* preview, const QImage& cut_out, const QImage& photo);

    const TouchUpCanvas& canvas() const { return canvas_; }
    // The brush's radius in picture pixels.
    double radius() const { return radius_; }
    void set_radius(double radius);
    bool undo_stroke();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QRect view_rect(const QRect& picture_rect) const;
    QRect outline_rect() const;
    void picture_changed(const QRect& picture_rect);
    void move_outline(QPointF point);
    void paint_painted_region(QPainter& painter, const QRect& dirty);

    PreviewBox* preview_;
    TouchUpCanvas canvas_;
    double radius_;
    QRegion painted_;  // the picture's pixels the strokes changed, drawn over the box
    QPointF cursor_;
    bool cursor_inside_ = false;
    QImage frame_;  // the dirty part's pixels, kept between frames
    ScaledViewScratch scratch_;
};

}  // namespace vexlora
