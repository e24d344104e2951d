#include "ui/shell/histogram_overlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vexlora {
namespace {

constexpr double MARGIN = 8;
// A level this many times the typical filled level is a spike, not the body.
constexpr uint64_t SPIKE_FACTOR = 4;
constexpr int PLOT_HEIGHT = 100;
constexpr double PADDING = 4;

// Column heights of one channel, in plot rows.
std::array<int, 256> heights(const Histogram& channel, double tallest) {
    std::array<int, 256> rows{};
    for (std::size_t level = 0; level < 256; ++level) {
        rows[level] =
            int(std::lround(PLOT_HEIGHT * std::min(1.0, double(channel[level]) / tallest)));
    }
    return rows;
}

// The curves as a small picture, one column per level, drawn pixel by pixel: painting 1,000
// antialiased vertices on every slider step would cost more than counting the pixels.
QImage plot_of(const ShownHistograms& histograms) {
    const double tallest = double(histogram_plot_reference(histograms));
    std::array<std::array<int, 256>, 4> rows;
    for (std::size_t c = 0; c < 4; ++c) {
        rows[c] = heights(histograms.channel[c], tallest);
    }
    QImage plot(256, PLOT_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    plot.fill(Qt::transparent);
    constexpr int FILL_ALPHA = 120;
    for (int y = 0; y < PLOT_HEIGHT; ++y) {
        auto* out = reinterpret_cast<QRgb*>(plot.scanLine(y));
        const int level_up = PLOT_HEIGHT - 1 - y;  // rows counted from the bottom
        for (std::size_t x = 0; x < 256; ++x) {
            // The luma line joins each level's top to the previous one's.
            const int luma = rows[ShownHistograms::LUMA][x];
            const int before = rows[ShownHistograms::LUMA][x == 0 ? 0 : x - 1];
            if (level_up + 1 >= std::min(luma, before) && level_up + 1 <= std::max(luma, before) &&
                level_up + 1 > 0) {
                out[x] = qRgba(230, 230, 230, 230);
                continue;
            }
            const bool r = rows[0][x] > level_up, g = rows[1][x] > level_up,
                       b = rows[2][x] > level_up;
            if (r || g || b) {
                out[x] = qPremultiply(qRgba(r ? 255 : 40, g ? 255 : 40, b ? 255 : 60, FILL_ALPHA));
            }
        }
    }
    return plot;
}

}  // namespace

uint64_t histogram_plot_reference(const ShownHistograms& histograms) {
    uint64_t reference = 1;
    for (const Histogram& channel : histograms.channel) {
        std::vector<uint64_t> filled;
        for (std::size_t level = 1; level + 1 < channel.size(); ++level) {
            if (channel[level] > 0) {
                filled.push_back(channel[level]);
            }
        }
        if (filled.empty()) {
            continue;
        }
        std::vector<uint64_t> ordered = filled;
        const auto middle = ordered.begin() + std::ptrdiff_t(ordered.size() / 2);
        std::nth_element(ordered.begin(), middle, ordered.end());
        const uint64_t limit = SPIKE_FACTOR * *middle;
        for (const uint64_t count : filled) {
            if (count <= limit) {
                reference = std::max(reference, count);
            }
        }
    }
    return reference;
}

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
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(area.adjusted(PADDING, PADDING, -PADDING, -PADDING), plot_of(histograms));
    painter.restore();
}

}  // namespace vexlora
