#include "imaging/straighten.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "imaging/crop_geometry.h"
#include "imaging/huge_pages.h"
#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr double PI = 3.14159265358979323846;

// Output rows per warp: enough to keep OpenCV's per-call set-up small, few enough that the
// stripe's 16-bit buffer stays in the cache until it is brought back to 8 bits.
constexpr int WARP_ROWS = 32;

struct FreeBuffer {
    void operator()(void* data) const { std::free(data); }
};

// A 16-bit copy of the picture, on huge pages where the system gives them (twice a picture's
// size: on 4 KB pages its page faults alone would take longer than the turn).
struct Buffer16 {
    std::unique_ptr<void, FreeBuffer> storage;
    cv::Mat pixels;
};

// Colours times alpha (0..65025), alpha times 255 on the same scale: 16 bits keep the colour of
// faint pixels, which 8-bit premultiplied values would lose.
Buffer16 premultiplied(const QImage& source) {
    Buffer16 buffer;
    const std::size_t bytes = std::size_t(source.width()) * std::size_t(source.height()) * 8;
    buffer.storage.reset(allocate_on_huge_pages(bytes));
    buffer.pixels = buffer.storage
                        ? cv::Mat(source.height(), source.width(), CV_16UC4, buffer.storage.get())
                        : cv::Mat(source.height(), source.width(), CV_16UC4);
    cv::Mat& out = buffer.pixels;
    const int width = source.width();
    parallel_rows(source.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint8_t* in = source.constScanLine(y);
            uint16_t* row = out.ptr<uint16_t>(y);
            for (int x = 0; x < 4 * width; x += 4) {
                const unsigned alpha = in[x + 3];
                row[x] = uint16_t(in[x] * alpha);
                row[x + 1] = uint16_t(in[x + 1] * alpha);
                row[x + 2] = uint16_t(in[x + 2] * alpha);
                row[x + 3] = uint16_t(alpha * 255);
            }
        }
    });
    return buffer;
}

uint8_t to_byte(float value) {
    return uint8_t(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// Back to straight alpha; a colour beyond its alpha (bicubic overshoot) is clamped.
void unpremultiply_row(const uint16_t* in, int width, uint8_t* out) {
    for (int x = 0; x < 4 * width; x += 4) {
        const float alpha = in[x + 3];
        const uint8_t a = to_byte(alpha / 255.0f);
        if (a == 0) {
            out[x] = out[x + 1] = out[x + 2] = out[x + 3] = 0;
            continue;
        }
        const float scale = 255.0f / alpha;
        out[x] = to_byte(in[x] * scale);
        out[x + 1] = to_byte(in[x + 1] * scale);
        out[x + 2] = to_byte(in[x + 2] * scale);
        out[x + 3] = a;
    }
}

}  // namespace

QImage straighten(const QImage& image, double degrees) {
    const QImage source = to_working_image(image);
    if (degrees == 0.0 || source.isNull()) {
        return source;
    }
    const QSize size = straightened_size(source.size(), degrees);
    const Buffer16 premultiplied_source = premultiplied(source);
    QImage result = allocate_working_image(size.width(), size.height());
    result.bits();  // detached once here, not in every stripe

    // Output pixel (x, y) reads the source at R(-angle) · ((x, y) - output centre) + source
    // centre: turning the source clockwise means reading it counter-clockwise.
    const double c = std::cos(degrees * PI / 180);
    const double s = std::sin(degrees * PI / 180);
    const double source_x = (source.width() - 1) / 2.0;
    const double source_y = (source.height() - 1) / 2.0;
    const double centre_x = (size.width() - 1) / 2.0;
    const double centre_y = (size.height() - 1) / 2.0;
    parallel_rows(
        size.height(),
        [&](int first, int end) {
            cv::Mat stripe;
            for (int top = first; top < end; top += WARP_ROWS) {
                const int rows = std::min(WARP_ROWS, end - top);
                const double dy = top - centre_y;
                const cv::Matx23d to_source(c, s, source_x - c * centre_x + s * dy,  //
                                            -s, c, source_y + s * centre_x + c * dy);
                cv::warpAffine(premultiplied_source.pixels, stripe, to_source,
                               cv::Size(size.width(), rows), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                               cv::BORDER_REPLICATE);
                for (int r = 0; r < rows; ++r) {
                    unpremultiply_row(stripe.ptr<uint16_t>(r), size.width(),
                                      result.scanLine(top + r));
                }
            }
        },
        WARP_ROWS);
    return result;
}

}  // namespace vexlora
