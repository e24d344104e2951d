#pragma once
// A preview box. At fit it is the plain label it always was: it shows the fitted pixmap it is
// given, or its text. Zoomed, it draws the part of the full-resolution picture it shows itself,
// reading only that part. The region is shared by both boxes (locked_previews.h); the box only
// reports the wheel, drags and double-clicks, and draws.

#include <QImage>
#include <QLabel>
#include <QPointF>

#include "imaging/histogram.h"
#include "imaging/scaled_view.h"
#include "ui/shell/preview_mode.h"
#include "ui/shell/view_zoom.h"

namespace vexlora {

// What transparent areas show: the box's own colour (the default), a checkerboard, white, black.
enum class Backdrop { BOX_COLOUR, CHECKERBOARD, WHITE, BLACK };

Backdrop next_backdrop(Backdrop backdrop);
QString backdrop_name(Backdrop backdrop);

class PreviewBox : public QLabel {
    Q_OBJECT
  public:
    explicit PreviewBox(const QString& empty_text, QWidget* parent = nullptr);

    // The full-resolution picture behind the pixmap (a shared copy of the document's); empty
    // while the box shows its text.
    void set_picture(const QImage& picture);
    const QImage& picture() const { return picture_; }

    // The shared region, whose zoom counts pixels of a picture of `reference` size.
    void set_region(const ViewRegion& region, QSize reference);
    const ViewRegion& region() const { return region_; }

    // Between picture pixels and the box's own coordinates (logical pixels from its top-left),
    // at fit and at any zoom; what is drawn over the box (a crop frame, a brush) uses these.
    QPointF to_view(QPointF picture_point) const;
    QPointF to_picture(QPointF view_point) const;
    // View (device) pixels per picture pixel: 1 at 100 %.
    double scale() const;
    // The box's size in device pixels, the view the zoom arithmetic works in.
    QSizeF view_size() const;
    // "100 %", "6.9 %": the zoom as shown in the corner.
    QString zoom_text() const;

    void set_backdrop(Backdrop backdrop);
    Backdrop backdrop() const { return backdrop_; }
    // Fills `area` with the backdrop, as the box does under the picture (the box's own colour is
    // its background and is not painted); what is drawn over the box uses it too.
    void paint_backdrop(QPainter& painter, const QRectF& area) const;

    // While set, the box shows that box's picture in the same region (hold to compare).
    void set_compared_with(const PreviewBox* other);
    bool comparing() const { return compared_with_ != nullptr; }

    // The histogram of what the box shows, drawn in its corner; counted from every other pixel
    // (each way) of the fitted pixmap when it changes, never from the full picture.
    void set_histogram_shown(bool shown);
    bool histogram_shown() const { return histogram_shown_; }
    const ShownHistograms& histogram() const;

    // A small widget kept in the box's top-right corner (the edited box's controls).
    void set_corner_widget(QWidget* widget);

    // The mode drawn over the box, at most one (preview_mode.h).
    PreviewModes& modes() { return *modes_; }

  signals:
    // The mapping between picture and box changed: zoom, region, picture or size.
    void viewChanged();
    // A new picture (not a redraw of the same one).
    void pictureReplaced();
    // Input for the shared region; points and distances in view (device) pixels.
    void zoomStepRequested(double steps, QPointF view_point);
    void toggleRequested(QPointF view_point);
    void panRequested(QPointF view_delta);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    const QImage& shown_picture() const;
    QPixmap shown_pixmap() const;
    // The mapping in device pixels of the picture shown.
    ViewMapping mapping() const;
    QRectF fitted_pixmap_rect() const;
    void paint_zoomed(QPainter& painter);
    void paint_overlays(QPainter& painter);
    void view_changed();
    void place_corner_widget();

    QImage picture_;
    ViewRegion region_;
    QSize reference_;
    Backdrop backdrop_ = Backdrop::BOX_COLOUR;
    const PreviewBox* compared_with_ = nullptr;
    bool histogram_shown_ = false;
    mutable ShownHistograms histogram_;
    mutable qint64 histogram_key_ = 0;
    QWidget* corner_widget_ = nullptr;
    PreviewModes* modes_;
    QImage frame_;  // the zoomed view's pixels, kept between frames
    ScaledViewScratch scratch_;
    bool dragging_ = false;
    QPointF drag_from_;
};

}  // namespace vexlora
