#include "imaging/subject_colours.h"

#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Edge tiles are computed one by one, each from its own neighbourhood: wide enough to share
// the box filters' cost, small enough that a thin edge does not pull in the whole picture.
constexpr int TILE = 128;
constexpr float EPSILON = 1e-5f;

bool has_partial_alpha(const cv::Mat& rgba, const cv::Rect& tile) {
    for (int y = tile.y; y < tile.y + tile.height; ++y) {
        const uchar* p = rgba.ptr<uchar>(y) + 4 * tile.x;
        for (int x = 0; x < tile.width; ++x, p += 4) {
            if (p[3] != 0 && p[3] != 255) {
                return true;
            }
        }
    }
    return false;
}

// One blur-fusion pass over `area` (in the neighbourhood's coordinates): F and B are the current
// estimates (3 channels), image the photo, alpha 0..1; writes the new F and B̂ there.
void blur_fusion_pass(const cv::Mat& image, const cv::Mat& alpha, const cv::Mat& f,
                      const cv::Mat& b, int window, cv::Mat& f_out, cv::Mat& b_out) {
    const cv::Size box(window, window);
    cv::Mat alpha3;
    cv::merge(std::vector<cv::Mat>{alpha, alpha, alpha}, alpha3);
    cv::Mat mean_alpha;
    cv::blur(alpha3, mean_alpha, box);
    cv::Mat mean_fa;
    cv::blur(f.mul(alpha3), mean_fa, box);
    cv::Mat mean_b1a;
    cv::blur(b - b.mul(alpha3), mean_b1a, box);
    cv::Mat f_hat;
    cv::Mat b_hat;
    cv::divide(mean_fa, mean_alpha + cv::Scalar::all(EPSILON), f_hat);
    cv::divide(mean_b1a, cv::Scalar::all(1.0 + EPSILON) - mean_alpha, b_hat);
    // F = F̂ + α·(I − α·F̂ − (1 − α)·B̂)
    cv::Mat residual = image - alpha3.mul(f_hat) - (cv::Scalar::all(1.0) - alpha3).mul(b_hat);
    f_out = f_hat + alpha3.mul(residual);
    cv::min(cv::max(f_out, 0.0), 1.0, f_out);
    b_out = b_hat;
}

// The estimate for one tile's pixels (the picture's colours where α is 0 or 255).
cv::Mat estimate_tile(const cv::Mat& source, const cv::Rect& tile,
                      const BlurFusionWindows& windows) {
    const int small_reach = windows.small / 2 + 1;
    const int reach = windows.large / 2 + small_reach + 1;
    const cv::Rect bounds(0, 0, source.cols, source.rows);
    const cv::Rect area =
        cv::Rect(tile.x - reach, tile.y - reach, tile.width + 2 * reach, tile.height + 2 * reach) &
        bounds;
    const cv::Mat rgba = source(area);
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    cv::Mat alpha8;
    cv::extractChannel(rgba, alpha8, 3);
    cv::Mat image;
    rgb.convertTo(image, CV_32FC3, 1.0 / 255.0);
    cv::Mat alpha;
    alpha8.convertTo(alpha, CV_32F, 1.0 / 255.0);

    cv::Mat f1;
    cv::Mat b1;
    blur_fusion_pass(image, alpha, image, image, windows.large, f1, b1);
    cv::Mat f2;
    cv::Mat b2;
    blur_fusion_pass(image, alpha, f1, b1, windows.small, f2, b2);

    cv::Mat estimate;
    f2(cv::Rect(tile.tl() - area.tl(), tile.size())).convertTo(estimate, CV_8UC3, 255.0);
    return estimate;
}

}  // namespace

QImage with_subject_colours(QImage cut_out, const BlurFusionWindows& windows) {
    QImage result = to_working_image(std::move(cut_out));
    std::vector<cv::Rect> tiles;
    {
        const cv::Mat source = const_mat_view(result);
        for (int y = 0; y < source.rows; y += TILE) {
            for (int x = 0; x < source.cols; x += TILE) {
                const cv::Rect tile(x, y, std::min(TILE, source.cols - x),
                                    std::min(TILE, source.rows - y));
                if (has_partial_alpha(source, tile)) {
                    tiles.push_back(tile);
                }
            }
        }
    }
    if (tiles.empty()) {
        return result;
    }
    // Every tile reads the cut-out's own colours around it, so the estimates are written only
    // once all are made (in place: no copy of the whole picture).
    std::vector<cv::Mat> estimates(tiles.size());
    {
        const cv::Mat source = const_mat_view(result);
        cv::parallel_for_(cv::Range(0, int(tiles.size())), [&](const cv::Range& range) {
            for (int i = range.start; i < range.end; ++i) {
                estimates[size_t(i)] = estimate_tile(source, tiles[size_t(i)], windows);
            }
        });
    }
    cv::Mat target = mat_view(result);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const cv::Rect& tile = tiles[i];
        for (int y = 0; y < tile.height; ++y) {
            const uchar* estimate = estimates[i].ptr<uchar>(y);
            uchar* out = target.ptr<uchar>(tile.y + y) + 4 * tile.x;
            for (int x = 0; x < tile.width; ++x, out += 4, estimate += 3) {
                if (out[3] != 0 && out[3] != 255) {
                    out[0] = estimate[0];
                    out[1] = estimate[1];
                    out[2] = estimate[2];
                }
            }
        }
    }
    return result;
}

}  // namespace vexlora
