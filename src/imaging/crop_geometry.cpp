#include "imaging/crop_geometry.h"

#include <algorithm>
#include <cmath>

namespace vexlora {
namespace {

constexpr double PI = 3.14159265358979323846;

// Products such as 3000 × 4/5 are exact in binary only by luck; a hair over a whole number is
// that number.
qint64 whole_pixels_down(double value) {
    return std::max<qint64>(1, qint64(std::floor(value + 1e-9)));
}

}  // namespace

PixelRectangle largest_centred_rectangle(QSize picture, AspectRatio ratio) {
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    PixelRectangle r;
    // Whole width first; if the matching height does not fit, whole height.
    const double height_for_width = double(width) * ratio.height / ratio.width;
    if (height_for_width <= double(height) + 0.5) {
        r.width = width;
        r.height = std::clamp<qint64>(qint64(std::llround(height_for_width)), 1, height);
    } else {
        r.height = height;
        r.width = std::clamp<qint64>(
            qint64(std::llround(double(height) * ratio.width / ratio.height)), 1, width);
    }
    r.left = (width - r.width) / 2;
    r.top = (height - r.height) / 2;
    return r;
}

QSize straightened_size(QSize picture, double degrees) {
    const double w = picture.width();
    const double h = picture.height();
    const double c = std::abs(std::cos(degrees * PI / 180));
    const double s = std::abs(std::sin(degrees * PI / 180));
    // A centred k·w × k·h rectangle, expressed in the turned picture's own axes, reaches
    // (k·w·c + k·h·s) / 2 across and (k·w·s + k·h·c) / 2 down from the centre at its
    // farthest corner; both must stay within the picture's half sides.
    const double k = std::min({1.0, w / (w * c + h * s), h / (w * s + h * c)});
    return QSize(int(std::min<qint64>(whole_pixels_down(k * w), picture.width())),
                 int(std::min<qint64>(whole_pixels_down(k * h), picture.height())));
}

}  // namespace vexlora
