/*
 * Composites one straight-alpha RGBA picture over another. It can write a new picture, or write in
 * place into a region of the background. Both paths convert the foreground to the working format,
 * wrap the pixels in cv::Mat views, and hand stripes of rows from parallel_rows to composite_row,
 * which composites one row at a time.
 */
#include "imaging/composite_over.h"

#include <QRect>
#include <opencv2/core.hpp>
#include <stdexcept>

#include "core/huge_pages.h"
#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Our own kernel: OpenCV has no straight-alpha "over"; rows are split across the cores. `out`
// may be `bg`: each pixel is read before it is written.
void composite_row(const uchar* fg, const uchar* bg, uchar* out, int width) {
    for (int x = 0; x < width; ++x, fg += 4, bg += 4, out += 4) {
        const int fa = fg[3];
        // A fully transparent foreground pixel copies the background exactly, with no rounding.
        if (fa == 0) {
            out[0] = bg[0];
            out[1] = bg[1];
            out[2] = bg[2];
            out[3] = bg[3];
            continue;
        }
        // For example, foreground (200,0,0,128) over background (0,0,200,255): af ≈ 0.502,
        // back_weight ≈ 0.498, alpha = 1, giving (100,0,100,255). Because af > 0 here, alpha is
        // never zero.
        const float af = fa / 255.0f;
        const float back_weight = (bg[3] / 255.0f) * (1.0f - af);
        const float alpha = af + back_weight;
        const float scale = 1.0f / alpha;
        for (int c = 0; c < 3; ++c) {
            // saturate_cast rounds to the nearest value and clamps to 0..255.
            out[c] = cv::saturate_cast<uchar>((fg[c] * af + bg[c] * back_weight) * scale);
        }
        out[3] = cv::saturate_cast<uchar>(alpha * 255.0f);
    }
}

}  // namespace

QImage composite_over(const QImage& foreground, const QImage& background) {
    if (foreground.size() != background.size()) {
        throw std::invalid_argument("The foreground and the background differ in size.");
    }
    const QImage fg = to_working_image(foreground);
    const QImage bg = to_working_image(background);
    QImage result = allocate_working_image(fg.width(), fg.height());
    const cv::Mat fg_view = const_mat_view(fg);
    const cv::Mat bg_view = const_mat_view(bg);
    cv::Mat out_view = mat_view(result);
    // Each stripe writes only its own rows, so the stripes share no output.
    parallel_rows(fg.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            composite_row(fg_view.ptr<uchar>(y), bg_view.ptr<uchar>(y), out_view.ptr<uchar>(y),
                          fg.width());
        }
    });
    return result;
}

void composite_over_at(QImage& background, const QImage& foreground, QPoint at) {
    // Parts of the piece outside the background are dropped, and at may be negative.
    const QRect target = QRect(at, foreground.size()).intersected(background.rect());
    if (target.isEmpty()) {
        return;
    }
    const QImage fg = to_working_image(foreground);
    const cv::Mat fg_view = const_mat_view(fg);
    cv::Mat out_view = mat_view(background);
    parallel_rows(target.height(), [&](int first, int end) {
        for (int row = first; row < end; ++row) {
            const int y = target.top() + row;
            uchar* out = out_view.ptr<uchar>(y) + 4 * target.left();
            // The foreground is read at row y − at.y() and column target.left() − at.x(). For
            // example, a piece at (−5, 10) starts at foreground column 5 and background row 10.
            composite_row(fg_view.ptr<uchar>(y - at.y()) + 4 * (target.left() - at.x()), out, out,
                          target.width());
        }
    });
}

}  // namespace vexlora
