#include "imaging/pixel_permutation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <opencv2/core/hal/intrin.hpp>

#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// A transposed copy reads columns: it is done in tiles small enough that the source rows a tile
// touches stay in the first-level cache while the tile's output rows are written.
constexpr int TILE_ROWS = 16;
constexpr int TILE_COLUMNS = 64;

// The pixels as 32-bit words, and rows' strides in words (Qt's scanLine is a call per use).
struct Pixels {
    const uint32_t* source;
    qsizetype source_stride;
    uint32_t* result;
    qsizetype result_stride;
};

void copy_rows(const Pixels& px, int width, int height, PixelPermutation p, int first, int end) {
    for (int y = first; y < end; ++y) {
        const uint32_t* in = px.source + (p.mirror_y ? height - 1 - y : y) * px.source_stride;
        uint32_t* out = px.result + y * px.result_stride;
        if (p.mirror_x) {
            std::reverse_copy(in, in + width, out);
        } else {
            std::memcpy(out, in, size_t(width) * 4);
        }
    }
}

// One output pixel of a transposed permutation.
uint32_t transposed_pixel(const Pixels& px, int source_width, int source_height, PixelPermutation p,
                          int x, int y) {
    const int source_x = p.mirror_x ? source_width - 1 - y : y;
    const int source_y = p.mirror_y ? source_height - 1 - x : x;
    return px.source[source_y * px.source_stride + source_x];
}

// Output pixels (x..x+3, y..y+3) of a transposed permutation: four source rows of four pixels,
// transposed in registers.
void transpose_block(const Pixels& px, int source_width, int source_height, PixelPermutation p,
                     int x, int y) {
    const int source_x = p.mirror_x ? source_width - 4 - y : y;
    cv::v_uint32x4 rows[4];
    for (int i = 0; i < 4; ++i) {
        const int source_y = p.mirror_y ? source_height - 1 - (x + i) : x + i;
        rows[i] = cv::v_load(px.source + source_y * px.source_stride + source_x);
        if (p.mirror_x) {
            rows[i] = cv::v_reverse(rows[i]);
        }
    }
    cv::v_uint32x4 columns[4];
    cv::v_transpose4x4(rows[0], rows[1], rows[2], rows[3], columns[0], columns[1], columns[2],
                       columns[3]);
    for (int j = 0; j < 4; ++j) {
        cv::v_store(px.result + (y + j) * px.result_stride + x, columns[j]);
    }
}

// Output rows [first, end) of a transposed permutation: output row y is source column y (or
// its mirror), output column x is source row x (or its mirror).
void transpose_rows(const Pixels& px, int source_width, int source_height, PixelPermutation p,
                    int first, int end) {
    const int width = source_height;
    for (int top = first; top < end; top += TILE_ROWS) {
        const int bottom = std::min(top + TILE_ROWS, end);
        for (int left = 0; left < width; left += TILE_COLUMNS) {
            const int right = std::min(left + TILE_COLUMNS, width);
            int y = top;
            for (; y + 4 <= bottom; y += 4) {
                int x = left;
                for (; x + 4 <= right; x += 4) {
                    transpose_block(px, source_width, source_height, p, x, y);
                }
                for (; x < right; ++x) {
                    for (int j = 0; j < 4; ++j) {
                        px.result[(y + j) * px.result_stride + x] =
                            transposed_pixel(px, source_width, source_height, p, x, y + j);
                    }
                }
            }
            for (; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    px.result[y * px.result_stride + x] =
                        transposed_pixel(px, source_width, source_height, p, x, y);
                }
            }
        }
    }
}

}  // namespace

QImage permute_pixels(const QImage& image, PixelPermutation permutation) {
    const QImage source = to_working_image(image);
    const int width = permutation.transpose ? source.height() : source.width();
    const int height = permutation.transpose ? source.width() : source.height();
    QImage result = allocate_working_image(width, height);
    const Pixels pixels{reinterpret_cast<const uint32_t*>(source.constBits()),
                        source.bytesPerLine() / 4, reinterpret_cast<uint32_t*>(result.bits()),
                        result.bytesPerLine() / 4};
    parallel_rows(
        height,
        [&](int first, int end) {
            if (permutation.transpose) {
                transpose_rows(pixels, source.width(), source.height(), permutation, first, end);
            } else {
                copy_rows(pixels, source.width(), source.height(), permutation, first, end);
            }
        },
        TILE_ROWS);
    return result;
}

}  // namespace vexlora
