#include "imaging/pixel_permutation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// A transposed copy reads columns: it is done in tiles small enough that the source rows a tile
// touches stay in the first-level cache while the tile's output rows are written.
constexpr int TILE_ROWS = 16;
constexpr int TILE_COLUMNS = 64;

const uint32_t* source_row(const QImage& source, int y) {
    return reinterpret_cast<const uint32_t*>(source.constScanLine(y));
}

uint32_t* result_row(QImage& result, int y) {
    return reinterpret_cast<uint32_t*>(result.scanLine(y));
}

void copy_rows(const QImage& source, QImage& result, PixelPermutation p, int first, int end) {
    const int width = source.width();
    const int height = source.height();
    for (int y = first; y < end; ++y) {
        const uint32_t* in = source_row(source, p.mirror_y ? height - 1 - y : y);
        uint32_t* out = result_row(result, y);
        if (p.mirror_x) {
            std::reverse_copy(in, in + width, out);
        } else {
            std::memcpy(out, in, size_t(width) * 4);
        }
    }
}

// Output rows [first, end) of a transposed permutation: output row y is source column y (or
// its mirror), output column x is source row x (or its mirror).
void transpose_rows(const QImage& source, QImage& result, PixelPermutation p, int first, int end) {
    const int source_width = source.width();
    const int source_height = source.height();
    for (int top = first; top < end; top += TILE_ROWS) {
        const int bottom = std::min(top + TILE_ROWS, end);
        for (int left = 0; left < source_height; left += TILE_COLUMNS) {
            const int right = std::min(left + TILE_COLUMNS, source_height);
            for (int y = top; y < bottom; ++y) {
                const int source_x = p.mirror_x ? source_width - 1 - y : y;
                uint32_t* out = result_row(result, y);
                for (int x = left; x < right; ++x) {
                    const int source_y = p.mirror_y ? source_height - 1 - x : x;
                    out[x] = source_row(source, source_y)[source_x];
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
    result.bits();  // detached once here, not in every stripe
    parallel_rows(
        height,
        [&](int first, int end) {
            if (permutation.transpose) {
                transpose_rows(source, result, permutation, first, end);
            } else {
                copy_rows(source, result, permutation, first, end);
            }
        },
        TILE_ROWS);
    return result;
}

}  // namespace vexlora
