/*
 * Draws a picture into a premultiplied view at a scale, with origin as the view position of the
 * picture's top-left corner: picture pixel p covers view [origin + p·scale, origin + (p+1)·scale).
 * Only the picture pixels the view can show are converted to premultiplied RGBA, into the caller's
 * scratch, which keeps its buffers from frame to frame. Below 1 the picture is area-averaged,
 * reading a subsample when that would read too much. At 1 and above 2 each view pixel takes its
 * nearest picture pixel. Between 1 and 2 it is interpolated bilinearly.
 */
#include "imaging/scaled_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// A run [first, end) of pixels on one side.
struct Span {
    int first = 0;
    int end = 0;
    int size() const { return end - first; }
};

// The picture's pixels seen on one side of the view.
Span seen_pixels(int picture, int view, double scale, double origin) {
    // The first index is floored and the end is ceiled, so a partly visible pixel counts. With
    // origin −30, scale 2, a view 100 wide and a picture 500 wide, this gives [15, 65).
    return {std::clamp(int(std::floor(-origin / scale)), 0, picture),
            std::clamp(int(std::ceil((view - origin) / scale)), 0, picture)};
}

// The view's pixels the picture covers on one side.
Span covered_pixels(int picture, int view, double scale, double origin) {
    // The rounded view positions of the picture's two edges, clamped to the view.
    return {std::clamp(int(std::lround(origin)), 0, view),
            std::clamp(int(std::lround(origin + picture * scale)), 0, view)};
}

cv::Mat target_view(QImage& target) {
    // The Mat writes straight into the target's pixels, with bytesPerLine as its row step so
    // padded rows stay aligned.
    return cv::Mat(target.height(), target.width(), CV_8UC4, target.bits(),
                   static_cast<size_t>(target.bytesPerLine()));
}

// Shrinking by a large factor reads at most this many times the view's pixels: a zoom just above
// fit on a 50-megapixel picture would otherwise average the whole picture on every frame.
constexpr double MOST_READ_PER_VIEW_PIXEL = 4.0;

// Pairs of neighbouring rows and columns every `step` pixels: averaged afterwards, each pair
// cancels the finest detail (single-pixel lines, a checkerboard) that lone samples would alias.
void sample_pairs(const cv::Mat& region, int step, cv::Mat& sampled) {
    // With size 10 and step 4 the indices are 0,1,4,5,8,9. With size 9 they end with 8,8, because
    // the partner is clamped to the last pixel.
    const auto pairs = [step](int size) {
        std::vector<int> index;
        for (int i = 0; i < size; i += step) {
            index.push_back(i);
            index.push_back(std::min(i + 1, size - 1));
        }
        return index;
    };
    const std::vector<int> columns = pairs(region.cols);
    const std::vector<int> rows = pairs(region.rows);
    sampled.create(int(rows.size()), int(columns.size()), CV_8UC4);
    for (int row = 0; row < sampled.rows; ++row) {
        const auto* in = region.ptr<uint32_t>(rows[std::size_t(row)]);
        auto* out = sampled.ptr<uint32_t>(row);
        for (int column = 0; column < sampled.cols; ++column) {
            out[column] = in[columns[std::size_t(column)]];
        }
    }
}

void render_shrunk(const cv::Mat& source, double scale, QPointF origin, cv::Mat& target,
                   ScaledViewScratch& scratch) {
    const Span across = seen_pixels(source.cols, target.cols, scale, origin.x());
    const Span down = seen_pixels(source.rows, target.rows, scale, origin.y());
    const cv::Mat region = source(cv::Rect(across.first, down.first, across.size(), down.size()));
    const double budget = MOST_READ_PER_VIEW_PIXEL * double(target.cols) * target.rows;
    const double read = double(region.cols) * region.rows;
    // Pairs every `step` pixels read (2 / step)² of the region.
    const int step = read > budget ? int(std::ceil(2.0 * std::sqrt(read / budget))) : 1;
    if (step > 2) {
        sample_pairs(region, step, scratch.region);
        // Premultiplying before INTER_AREA averages keeps the colour of transparent pixels from
        // bleeding into their neighbours.
        cv::cvtColor(scratch.region, scratch.premultiplied, cv::COLOR_RGBA2mRGBA);
    } else {
        cv::cvtColor(region, scratch.premultiplied, cv::COLOR_RGBA2mRGBA);
    }
    // The shrunk block spans the rounded view positions of the seen span's edges, at least one
    // pixel each way, so a sampled region is stretched back to the span's true size.
    const int left = int(std::lround(origin.x() + across.first * scale));
    const int top = int(std::lround(origin.y() + down.first * scale));
    const int width = std::max(1, int(std::lround(origin.x() + across.end * scale)) - left);
    const int height = std::max(1, int(std::lround(origin.y() + down.end * scale)) - top);
    cv::resize(scratch.premultiplied, scratch.resized, cv::Size(width, height), 0, 0,
               cv::INTER_AREA);
    // The seen span's outer pixels may lie partly outside the view, so the block is clipped to the
    // target and copied from the matching offset.
    const cv::Rect placed =
        cv::Rect(left, top, width, height) & cv::Rect(0, 0, target.cols, target.rows);
    if (placed.empty()) {
        return;
    }
    scratch.resized(placed - cv::Point(left, top)).copyTo(target(placed));
}

// The premultiplied pixels of the picture seen in the view, one more each way for interpolation.
cv::Rect premultiplied_seen(const cv::Mat& source, double scale, QPointF origin,
                            const cv::Mat& target, ScaledViewScratch& scratch) {
    const Span across = seen_pixels(source.cols, target.cols, scale, origin.x());
    const Span down = seen_pixels(source.rows, target.rows, scale, origin.y());
    // One more pixel each way feeds the edge interpolation, and the intersection drops the pixels
    // that would fall off the picture.
    const cv::Rect seen =
        cv::Rect(across.first - 1, down.first - 1, across.size() + 2, down.size() + 2) &
        cv::Rect(0, 0, source.cols, source.rows);
    cv::cvtColor(source(seen), scratch.premultiplied, cv::COLOR_RGBA2mRGBA);
    return seen;
}

void render_nearest(const cv::Mat& source, double scale, QPointF origin, cv::Mat& target,
                    ScaledViewScratch& scratch) {
    const cv::Rect seen = premultiplied_seen(source, scale, origin, target, scratch);
    // The picture pixel whose square holds each view pixel's centre, -1 off the picture.
    const auto nearest = [scale](int view, double start, int first, int end) {
        std::vector<int> index(std::size_t(view), -1);
        for (int v = 0; v < view; ++v) {
            const int p = int(std::floor((v + 0.5 - start) / scale));
            if (p >= first && p < end) {
                index[std::size_t(v)] = p - first;
            }
        }
        return index;
    };
    const std::vector<int> columns = nearest(target.cols, origin.x(), seen.x, seen.x + seen.width);
    const std::vector<int> rows = nearest(target.rows, origin.y(), seen.y, seen.y + seen.height);
    const auto first = std::find_if(columns.begin(), columns.end(), [](int i) { return i >= 0; });
    if (first == columns.end()) {
        return;
    }
    // The view columns over the picture form one contiguous run, so the copy loop covers only
    // [left, right).
    const int left = int(first - columns.begin());
    const int right = int(columns.rend() - std::find_if(columns.rbegin(), columns.rend(),
                                                        [](int i) { return i >= 0; }));
    const cv::Mat& pixels = scratch.premultiplied;
    // Rows with −1 lie above or below the picture and keep the transparent fill.
    parallel_rows(target.rows, [&](int first_row, int end_row) {
        for (int y = first_row; y < end_row; ++y) {
            if (rows[std::size_t(y)] < 0) {
                continue;
            }
            const auto* in = pixels.ptr<uint32_t>(rows[std::size_t(y)]);
            auto* out = target.ptr<uint32_t>(y);
            for (int x = left; x < right; ++x) {
                out[x] = in[columns[std::size_t(x)]];
            }
        }
    });
}

void render_interpolated(const cv::Mat& source, double scale, QPointF origin, cv::Mat& target,
                         ScaledViewScratch& scratch) {
    const cv::Rect seen = premultiplied_seen(source, scale, origin, target, scratch);
    const Span across = covered_pixels(source.cols, target.cols, scale, origin.x());
    const Span down = covered_pixels(source.rows, target.rows, scale, origin.y());
    if (across.size() <= 0 || down.size() <= 0) {
        return;
    }
    // From a view pixel of the covered part to the scratch's pixels, centre to centre.
    const double inverse = 1.0 / scale;
    // Maps a pixel of covered (0-based) to scratch coordinates through pixel centres: source x =
    // (x + across.first + 0.5 − origin.x) / scale − 0.5 − seen.x, and the same for y.
    const cv::Matx23d to_source(inverse, 0,
                                (across.first + 0.5 - origin.x()) * inverse - 0.5 - seen.x, 0,
                                inverse, (down.first + 0.5 - origin.y()) * inverse - 0.5 - seen.y);
    cv::Mat covered = target(cv::Rect(across.first, down.first, across.size(), down.size()));
    // WARP_INVERSE_MAP is set because the matrix maps from destination to source. BORDER_REPLICATE
    // extends the scratch's edge pixels where a sample falls just past them.
    cv::warpAffine(scratch.premultiplied, covered, to_source, covered.size(),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
}

}  // namespace

void render_scaled_view(const QImage& picture, double scale, QPointF origin, QImage& target,
                        ScaledViewScratch& scratch) {
    // The fill comes first, so each early return and each uncovered part of the view is left
    // transparent.
    target.fill(Qt::transparent);
    if (picture.isNull() || target.isNull() || !(scale > 0) || picture.format() != WORKING_FORMAT ||
        target.format() != QImage::Format_RGBA8888_Premultiplied) {
        return;
    }
    const cv::Mat source = const_mat_view(picture);
    cv::Mat view = target_view(target);
    const Span across = seen_pixels(source.cols, view.cols, scale, origin.x());
    const Span down = seen_pixels(source.rows, view.rows, scale, origin.y());
    if (across.size() <= 0 || down.size() <= 0) {
        return;
    }
    // The 1e-9 margins send scales that differ from 1 only by rounding to the nearest-pixel path,
    // which copies pixels one for one at exactly 1. Above 2, each picture pixel becomes a block of
    // whole view pixels.
    if (scale < 1.0 - 1e-9) {
        render_shrunk(source, scale, origin, view, scratch);
    } else if (scale > 2.0 || scale < 1.0 + 1e-9) {
        render_nearest(source, scale, origin, view, scratch);
    } else {
        render_interpolated(source, scale, origin, view, scratch);
    }
}

}  // namespace vexlora
