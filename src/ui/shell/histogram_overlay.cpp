#include "ui/shell/histogram_overlay.h"

#include <QPainterPath>
#include <algorithm>

namespace vexlora {
namespace {

constexpr double MARGIN = 8;
constexpr double PADDING = 4;

uint64_t tallest_between_extremes(const ShownHistograms& histograms) {
    uint64_t tallest = 1;
    for (const Histogram& channel : histograms.channel) {
        tallest = std::max(tallest, *std::max_element(channel.begin() + 1, channel.end() - 1));
    }
    return tallest;
}

QPainterPath curve(const Histogram& channel, const QRectF& plot, double tallest, bool closed) {
    QPainterPath path;
    const double step = plot.width() / 255.0;
    const auto height = [&](int level) {
        return plot.height() * std::min(1.0, double(channel[std::size_t(level)]) / tallest);
    };
    if (closed) {
        path.moveTo(plot.left(), plot.bottom());
        path.lineTo(plot.left(), plot.bottom() - height(0));
    } else {
        path.moveTo(plot.left(), plot.bottom() - height(0));
    }
    for (int level = 1; level < 256; ++level) {
        path.lineTo(plot.left() + level * step, plot.bottom() - height(level));
    }
    if (closed) {
        path.lineTo(plot.right(), plot.bottom());
        path.closeSubpath();
    }
    return path;
}

}  // namespace

QRectF histogram_area(const QRectF& box) {
    const double width = std::clamp(box.width() * 0.45, 64.0, 256.0);
    const double height = std::min(100.0, width * 100.0 / 256.0);
    return {box.left() + MARGIN, box.bottom() - MARGIN - height, width, height};
}

void paint_histogram(QPainter& painter, const QRectF& area, const ShownHistograms& histograms) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(10, 10, 20, 150));
    painter.drawRoundedRect(area, 4, 4);
    const QRectF plot = area.adjusted(PADDING, PADDING, -PADDING, -PADDING);
    const double tallest = double(tallest_between_extremes(histograms));
    const QColor fills[3] = {QColor(255, 60, 60, 90), QColor(60, 255, 60, 90),
                             QColor(70, 110, 255, 100)};
    for (int c = 0; c < 3; ++c) {
        painter.setBrush(fills[c]);
        painter.drawPath(curve(histograms.channel[std::size_t(c)], plot, tallest, true));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(235, 235, 235, 200), 1.2));
    painter.drawPath(curve(histograms.channel[ShownHistograms::LUMA], plot, tallest, false));
    painter.restore();
}

}  // namespace vexlora
