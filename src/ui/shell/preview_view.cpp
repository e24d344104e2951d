/*
 * Shows a picture in a preview box and turns mouse and wheel input into view requests. PreviewBox
 * keeps a working copy of the picture and a view region. mapping() takes the scale and origin from
 * the label's own fitted pixmap when the region is fit, and from region_mapping otherwise;
 * to_view, to_picture, the zoom text and the accessible description all follow it. Painting uses
 * the plain label for fit on the box colour, the label's pixmap over a backdrop for other fits,
 * and a scaled render for zoomed views. Wheel, drag and double-click only emit signals with native
 * positions; the box never changes its own region.
 */
#include "ui/shell/preview_view.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>
#include <exception>

#include "imaging/working_image.h"
#include "ui/shell/histogram_overlay.h"
#include "ui/shell/theme.h"

namespace vexlora {
namespace {

// The side of one checker square in logical pixels; the tile holds two by two of them.
constexpr int CHECK_SIZE = 8;
constexpr int CORNER_MARGIN = 6;
constexpr int HISTOGRAM_SAMPLE_STEP = 2;

// The left button drags the view; the middle one too, so a mode that takes the left button for
// itself (the brush) still pans.
bool pans(Qt::MouseButton button) {
    return button == Qt::LeftButton || button == Qt::MiddleButton;
}

const QPixmap& checkerboard_tile() {
    // Built once on first use and shared by every box. It is light grey with dark squares at top
    // left and bottom right, so it repeats seamlessly.
    static const QPixmap tile = [] {
        QPixmap pixmap(2 * CHECK_SIZE, 2 * CHECK_SIZE);
        pixmap.fill(QColor(0x99, 0x99, 0x99));
        QPainter painter(&pixmap);
        const QColor dark(0x66, 0x66, 0x66);
        painter.fillRect(0, 0, CHECK_SIZE, CHECK_SIZE, dark);
        painter.fillRect(CHECK_SIZE, CHECK_SIZE, CHECK_SIZE, CHECK_SIZE, dark);
        return pixmap;
    }();
    return tile;
}

QString percent_text(double scale) {
    // Below 10 % one decimal is kept: a scale of 0.05 shows as "5.0 %" and 1.5 shows as "150 %".
    const double percent = scale * 100.0;
    return (percent < 10.0 ? QString::number(percent, 'f', 1) : QString::number(qRound(percent))) +
           QStringLiteral(" %");
}

}  // namespace

Backdrop next_backdrop(Backdrop backdrop) {
    // Cycles box colour, checkerboard, white, black, then back to box colour.
    switch (backdrop) {
        case Backdrop::BOX_COLOUR:
            return Backdrop::CHECKERBOARD;
        case Backdrop::CHECKERBOARD:
            return Backdrop::WHITE;
        case Backdrop::WHITE:
            return Backdrop::BLACK;
        case Backdrop::BLACK:
            break;
    }
    return Backdrop::BOX_COLOUR;
}

QString backdrop_name(Backdrop backdrop) {
    switch (backdrop) {
        case Backdrop::BOX_COLOUR:
            return QStringLiteral("Box colour");
        case Backdrop::CHECKERBOARD:
            return QStringLiteral("Checkerboard");
        case Backdrop::WHITE:
            return QStringLiteral("White");
        case Backdrop::BLACK:
            break;
    }
    return QStringLiteral("Black");
}

PreviewBox::PreviewBox(const QString& empty_text, QWidget* parent)
    : QLabel(empty_text, parent), modes_(new PreviewModes(this)) {
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QString::fromLatin1(PREVIEW_STYLE));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setScaledContents(false);
}

void PreviewBox::set_picture(const QImage& picture) {
    // cacheKey follows the image data's identity, so passing the same QImage again does not count
    // as a replacement.
    const bool replaced = picture.cacheKey() != picture_.cacheKey();
    try {
        // A failed conversion leaves an empty picture instead of letting the exception leave the
        // setter.
        picture_ = picture.isNull() ? QImage() : to_working_image(picture);
    } catch (const std::exception&) {
        picture_ = QImage();  // the zoomed view then shows nothing; the fitted pixmap stays
    }
    if (replaced) {
        emit pictureReplaced();
    }
    view_changed();
}

void PreviewBox::set_region(const ViewRegion& region, QSize reference) {
    // The same region and reference cause no redraw and no viewChanged.
    if (region == region_ && reference == reference_) {
        return;
    }
    region_ = region;
    reference_ = reference;
    view_changed();
}

QSizeF PreviewBox::view_size() const {
    // Native pixels, the units the mapping works in.
    return QSizeF(size()) * devicePixelRatioF();
}

const QImage& PreviewBox::shown_picture() const {
    // While comparing, the box shows the other box's picture and pixmap in place of its own.
    return compared_with_ ? compared_with_->picture_ : picture_;
}

QPixmap PreviewBox::shown_pixmap() const {
    return compared_with_ ? compared_with_->pixmap() : pixmap();
}

// Where QLabel draws its pixmap.
QRectF PreviewBox::fitted_pixmap_rect() const {
    const QPixmap pixmap = shown_pixmap();
    if (pixmap.isNull()) {
        return {};
    }
    // Mirrors QLabel's own placement: the contents rect less the margin, with the pixmap's size in
    // logical pixels, placed by the label's alignment.
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QSize size = pixmap.size() / pixmap.devicePixelRatio();
    return QStyle::alignedRect(QGuiApplication::layoutDirection(),
                               QStyle::visualAlignment(layoutDirection(), alignment()), size, room);
}

ViewMapping PreviewBox::mapping() const {
    const QImage& picture = shown_picture();
    if (picture.isNull()) {
        return {};
    }
    if (region_.fit) {
        const QRectF fitted = fitted_pixmap_rect();
        if (!fitted.isEmpty()) {
            const qreal ratio = devicePixelRatioF();
            // In fit, the mapping follows the pixmap the label really shows. Example: a picture
            // 3000 wide fitted into 600 logical pixels at ratio 2 gives a scale of 600 × 2 / 3000
            // = 0.4.
            return {fitted.width() * ratio / picture.width(), fitted.topLeft() * ratio};
        }
    }
    // Also the fallback in fit before any pixmap is shown.
    return region_mapping(picture.size(), reference_, view_size(), region_);
}

QPointF PreviewBox::to_view(QPointF picture_point) const {
    // The mapping works in native pixels; these convert the widget's logical points in and out.
    return mapping().to_view(picture_point) / devicePixelRatioF();
}

QPointF PreviewBox::to_picture(QPointF view_point) const {
    return mapping().to_picture(view_point * devicePixelRatioF());
}

double PreviewBox::scale() const {
    return mapping().scale;
}

QString PreviewBox::zoom_text() const {
    return percent_text(scale());
}

void PreviewBox::set_backdrop(Backdrop backdrop) {
    if (backdrop != backdrop_) {
        backdrop_ = backdrop;
        update();
    }
}

void PreviewBox::set_compared_with(const PreviewBox* other) {
    if (other != compared_with_) {
        compared_with_ = other;
        view_changed();
    }
}

void PreviewBox::set_histogram_shown(bool shown) {
    if (shown != histogram_shown_) {
        histogram_shown_ = shown;
        update();
    }
}

const ShownHistograms& PreviewBox::histogram() const {
    const QPixmap pixmap = shown_pixmap();
    // Cached by the pixmap's cache key, so repeated paints recompute the histogram only after the
    // shown pixmap changes.
    if (pixmap.cacheKey() != histogram_key_) {
        histogram_key_ = pixmap.cacheKey();
        // Every other pixel each way: the same curves for a quarter of the time a slider step
        // would otherwise spend on them.
        histogram_ =
            shown_histograms(pixmap.isNull() ? QImage() : pixmap.toImage(), HISTOGRAM_SAMPLE_STEP);
    }
    return histogram_;
}

void PreviewBox::set_corner_widget(QWidget* widget) {
    corner_widget_ = widget;
    if (widget) {
        widget->setParent(this);
        widget->show();
        place_corner_widget();
    }
}

void PreviewBox::place_corner_widget() {
    if (corner_widget_) {
        corner_widget_->adjustSize();
        // Pinned CORNER_MARGIN in from the top right; resizeEvent calls this again.
        corner_widget_->move(width() - corner_widget_->width() - CORNER_MARGIN, CORNER_MARGIN);
    }
}

void PreviewBox::view_changed() {
    const bool shows_picture = !picture_.isNull();
    if (!shows_picture) {
        setAccessibleDescription(QString());
    } else if (region_.fit) {
        setAccessibleDescription(QStringLiteral("Zoom: fit, %1").arg(zoom_text()));
    } else {
        setAccessibleDescription(QStringLiteral("Zoom: %1").arg(zoom_text()));
    }
    // During a drag the closed hand stays until the release sets the cursor.
    if (!dragging_) {
        // The open hand appears only for a zoomed picture, since only then does a drag pan.
        setCursor(shows_picture && !region_.fit ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }
    update();
    emit viewChanged();
}

void PreviewBox::paintEvent(QPaintEvent* event) {
    // Without a picture of its own, or with nothing to show while comparing, the label draws its
    // text or pixmap as usual.
    if (picture_.isNull() || shown_picture().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    // Fit on the box's colour is the plain label, exactly as it always was.
    if (region_.fit && backdrop_ == Backdrop::BOX_COLOUR && !comparing()) {
        QLabel::paintEvent(event);
        QPainter painter(this);
        paint_overlays(painter);
        return;
    }
    QPainter painter(this);
    // The frame is drawn by hand here because QLabel::paintEvent, which would draw it, is skipped.
    drawFrame(&painter);
    if (region_.fit) {
        // The backdrop covers only the fitted pixmap's area, so transparent parts show it while
        // the rest of the box keeps its colour.
        paint_backdrop(painter, fitted_pixmap_rect());
        const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        style()->drawItemPixmap(&painter, room,
                                QStyle::visualAlignment(layoutDirection(), alignment()),
                                shown_pixmap());
    } else {
        paint_zoomed(painter);
    }
    paint_overlays(painter);
}

void PreviewBox::paint_zoomed(QPainter& painter) {
    const qreal ratio = devicePixelRatioF();
    const QSize device(qRound(width() * ratio), qRound(height() * ratio));
    // frame_ is allocated again only when the box's native size changes; if that allocation fails,
    // nothing but the frame line is drawn.
    if (frame_.size() != device) {
        frame_ = QImage(device, QImage::Format_RGBA8888_Premultiplied);
        if (frame_.isNull()) {
            return;
        }
    }
    // With the ratio set, the native-sized frame drawn at (0, 0) covers exactly the logical box.
    frame_.setDevicePixelRatio(ratio);
    const QImage& picture = shown_picture();
    const ViewMapping shown = mapping();
    render_scaled_view(picture, shown.scale, shown.origin, frame_, scratch_);
    // The picture's corners mapped to the view bound the backdrop, clipped to the box, so the
    // backdrop lies only under the picture.
    const QRectF covered(shown.to_view(QPointF(0, 0)) / ratio,
                         shown.to_view(QPointF(picture.width(), picture.height())) / ratio);
    paint_backdrop(painter, covered.intersected(QRectF(rect())));
    painter.drawImage(QPointF(0, 0), frame_);
}

void PreviewBox::paint_backdrop(QPainter& painter, const QRectF& area) const {
    switch (backdrop_) {
        case Backdrop::BOX_COLOUR:
            return;  // the box's own background is already there
        case Backdrop::CHECKERBOARD:
            painter.fillRect(area, QBrush(checkerboard_tile()));
            return;
        case Backdrop::WHITE:
            painter.fillRect(area, Qt::white);
            return;
        case Backdrop::BLACK:
            painter.fillRect(area, Qt::black);
            return;
    }
}

void PreviewBox::paint_overlays(QPainter& painter) {
    // The zoom badge shows only when zoomed; a fit view states its zoom in the accessible
    // description alone.
    if (!region_.fit) {
        const QString text = zoom_text();
        QFont font = painter.font();
        font.setPointSize(9);
        font.setBold(true);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        // The badge pads the text by 5 pixels on each side and 2 at top and bottom.
        const QRect text_rect(CORNER_MARGIN, CORNER_MARGIN, metrics.horizontalAdvance(text) + 10,
                              metrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(10, 10, 20, 170));
        painter.drawRoundedRect(text_rect, 3, 3);
        painter.setPen(QColor(230, 230, 230));
        painter.drawText(text_rect, Qt::AlignCenter, text);
    }
    if (histogram_shown_) {
        paint_histogram(painter, histogram_area(QRectF(rect())), histogram());
    }
}

void PreviewBox::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    place_corner_widget();
    view_changed();
}

void PreviewBox::wheelEvent(QWheelEvent* event) {
    // A standard wheel notch is 120 units, so one notch gives one step and finer devices give
    // fractions. A scroll with no vertical part goes to the label.
    const double steps = event->angleDelta().y() / 120.0;
    if (picture_.isNull() || steps == 0) {
        QLabel::wheelEvent(event);
        return;
    }
    // The position is in native pixels, as the mapping uses.
    emit zoomStepRequested(steps, event->position() * devicePixelRatioF());
    event->accept();
}

void PreviewBox::mousePressEvent(QMouseEvent* event) {
    if (picture_.isNull() || !pans(event->button())) {
        QLabel::mousePressEvent(event);
        return;
    }
    // A press starts a drag even in fit; the moves then emit no pan and the arrow cursor stays.
    dragging_ = true;
    drag_from_ = event->position();
    if (!region_.fit) {
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void PreviewBox::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->position() - drag_from_;
    // Each panRequested carries only the movement since the previous move.
    drag_from_ = event->position();
    if (!region_.fit) {
        emit panRequested(delta * devicePixelRatioF());
    }
    event->accept();
}

void PreviewBox::mouseReleaseEvent(QMouseEvent* event) {
    // Only the release of a panning button ends the drag.
    if (!dragging_ || !pans(event->button())) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    setCursor(region_.fit ? Qt::ArrowCursor : Qt::OpenHandCursor);
    event->accept();
}

void PreviewBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the left button toggles on a double click, though the middle button also pans.
    if (picture_.isNull() || event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    emit toggleRequested(event->position() * devicePixelRatioF());
    event->accept();
}

}  // namespace vexlora
