/*
 * Paints a live straighten preview over the preview box. It keeps the small picture the box
 * already shows, turns it again for each angle, and draws it fitted and centred with a grid on
 * top. Only this small copy is turned while the slider moves.
 */
#include "ui/tabs/straighten_preview.h"

#include <QPainter>

#include "imaging/straighten.h"
#include "imaging/working_image.h"
#include "ui/shell/previews.h"

namespace vexlora {
namespace {

constexpr int GRID_LINES = 8;
const QColor BOX_COLOUR(0x1A, 0x1A, 0x26);
const QColor GRID_COLOUR(255, 255, 255, 90);
const char* const HINT =
    "Line the picture up with the grid · release or Enter applies, Esc cancels";

}  // namespace

StraightenPreview::StraightenPreview(PreviewBox* preview, const QImage& shown)
    : PreviewMode(preview, QString::fromUtf8(HINT), View::WholePicture),
      shown_(to_working_image(shown)),
      turned_(shown_) {
    // The overlay only draws, and mouse events go through to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StraightenPreview::set_degrees(double degrees) {
    // A null source stays null, so paintEvent then draws nothing.
    turned_ = shown_.isNull() ? shown_ : straighten(shown_, degrees);
    update();
}

void StraightenPreview::paintEvent(QPaintEvent*) {
    if (turned_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = fitted_size(turned_.size(), size());
    // Centres the fitted picture: a 300 × 150 fit in a 300 × 300 box gives an area starting at (0,
    // 75).
    const QRect area((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                     fitted.width(), fitted.height());
    painter.fillRect(rect(), BOX_COLOUR);
    painter.drawImage(area, turned_);
    painter.setPen(QPen(GRID_COLOUR, 1));
    for (int i = 1; i < GRID_LINES; ++i) {
        // Integer division spreads GRID_LINES − 1 lines evenly inside the area; i starts at 1, so
        // no line falls on the border.
        const int x = area.left() + area.width() * i / GRID_LINES;
        const int y = area.top() + area.height() * i / GRID_LINES;
        painter.drawLine(x, area.top(), x, area.bottom());
        painter.drawLine(area.left(), y, area.right(), y);
    }
}

}  // namespace vexlora
