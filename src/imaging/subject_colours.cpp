#include "imaging/subject_colours.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/huge_pages.h"
#include "imaging/parallel_rows.h"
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

// The tiles that hold partial pixels, in reading order; the rows of tiles are scanned on every
// core (one core reading a 12-megapixel alpha was a visible share of the estimate).
std::vector<cv::Rect> edge_tiles(const cv::Mat& rgba) {
    const int across = (rgba.cols + TILE - 1) / TILE;
    const int down = (rgba.rows + TILE - 1) / TILE;
    std::vector<uchar> partial(size_t(across) * size_t(down), 0);
    const auto tile_at = [&](int column, int row) {
        const int x = column * TILE;
        const int y = row * TILE;
        return cv::Rect(x, y, std::min(TILE, rgba.cols - x), std::min(TILE, rgba.rows - y));
    };
    parallel_rows(down, [&](int first, int end) {
        for (int row = first; row < end; ++row) {
            for (int column = 0; column < across; ++column) {
                partial[size_t(row) * size_t(across) + size_t(column)] =
                    has_partial_alpha(rgba, tile_at(column, row));
            }
        }
    });
    std::vector<cv::Rect> tiles;
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column) {
            if (partial[size_t(row) * size_t(across) + size_t(column)]) {
                tiles.push_back(tile_at(column, row));
            }
        }
    }
    return tiles;
}

// The matrices one thread needs for its tiles, carved from one block that serves them all: a
// fresh half-megabyte matrix per tile and step cost more in page faults than the arithmetic.
class TileWorkspace {
  public:
    enum Slot { IMAGE, ALPHA, FA_A, B1A, MEAN_FA_A, MEAN_B1A, F1, B1, F2, B2, SLOTS };

    explicit TileWorkspace(const cv::Size& largest)
        : slot_bytes_(size_t(largest.area()) * sizeof(cv::Vec4f)),
          memory_(allocate(slot_bytes_ * SLOTS), &std::free) {}

    // A matrix of at most the largest area, always in the same memory for the same slot.
    cv::Mat matrix(Slot slot, const cv::Size& size, int type) {
        return cv::Mat(size, type, static_cast<uchar*>(memory_.get()) + slot * slot_bytes_);
    }

  private:
    static void* allocate(size_t bytes) {
        void* memory = allocate_on_huge_pages(bytes);
        if (!memory) {
            memory = std::malloc(bytes);  // where there is no such hint
        }
        if (!memory) {
            throw std::bad_alloc();
        }
        return memory;
    }

    size_t slot_bytes_;
    std::unique_ptr<void, decltype(&std::free)> memory_;
};

// The workspaces of one estimate: made as stripes need them (at most one per thread at a time)
// and handed on from stripe to stripe.
class WorkspacePool {
  public:
    explicit WorkspacePool(const cv::Size& largest) : largest_(largest) {}

    class Lease {
      public:
        explicit Lease(WorkspacePool& pool) : pool_(pool), workspace_(pool.take()) {}
        ~Lease() { pool_.give_back(std::move(workspace_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        TileWorkspace& operator*() const { return *workspace_; }

      private:
        WorkspacePool& pool_;
        std::unique_ptr<TileWorkspace> workspace_;
    };

  private:
    std::unique_ptr<TileWorkspace> take() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<TileWorkspace> workspace = std::move(free_.back());
                free_.pop_back();
                return workspace;
            }
        }
        return std::make_unique<TileWorkspace>(largest_);
    }

    void give_back(std::unique_ptr<TileWorkspace> workspace) {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(workspace));
    }

    cv::Size largest_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<TileWorkspace>> free_;
};

// One blur-fusion pass. `fa_a` holds F·α and α (4 channels), `b1a` B·(1 − α), both over a
// neighbourhood; their box means are taken there, and F and B̂ are made for `inner` only (in the
// neighbourhood's coordinates), from the photo `image` and the alpha `alpha`. Hand-written
// combination: OpenCV's matrix expressions would make a dozen temporaries per tile.
void blur_fusion_pass(const cv::Mat& image, const cv::Mat& alpha, const cv::Mat& fa_a,
                      const cv::Mat& b1a, int window, const cv::Rect& inner, cv::Mat& f_out,
                      cv::Mat& b_out, TileWorkspace& workspace) {
    const cv::Size box(window, window);
    cv::Mat mean_fa_a = workspace.matrix(TileWorkspace::MEAN_FA_A, fa_a.size(), CV_32FC4);
    cv::blur(fa_a, mean_fa_a, box);
    cv::Mat mean_b1a = workspace.matrix(TileWorkspace::MEAN_B1A, b1a.size(), CV_32FC3);
    cv::blur(b1a, mean_b1a, box);
    for (int y = 0; y < inner.height; ++y) {
        const auto* m = mean_fa_a.ptr<cv::Vec4f>(inner.y + y) + inner.x;
        const auto* mb = mean_b1a.ptr<cv::Vec3f>(inner.y + y) + inner.x;
        const auto* i = image.ptr<cv::Vec3f>(inner.y + y) + inner.x;
        const float* a = alpha.ptr<float>(inner.y + y) + inner.x;
        auto* f = f_out.ptr<cv::Vec3f>(y);
        auto* b = b_out.ptr<cv::Vec3f>(y);
        for (int x = 0; x < inner.width; ++x) {
            const float mean_alpha = m[x][3];
            const float to_f = 1.0f / (mean_alpha + EPSILON);
            const float to_b = 1.0f / (1.0f + EPSILON - mean_alpha);
            for (int c = 0; c < 3; ++c) {
                const float f_hat = m[x][c] * to_f;
                const float b_hat = mb[x][c] * to_b;
                // F = F̂ + α·(I − α·F̂ − (1 − α)·B̂)
                const float value = f_hat + a[x] * (i[x][c] - a[x] * f_hat - (1.0f - a[x]) * b_hat);
                f[x][c] = std::min(std::max(value, 0.0f), 1.0f);
                b[x][c] = b_hat;
            }
        }
    }
}

// F·α with α beside it, and B·(1 − α), over `area` of the given estimates.
void weighted(const cv::Mat& f, const cv::Mat& b, const cv::Mat& alpha, cv::Mat& fa_a,
              cv::Mat& b1a) {
    for (int y = 0; y < alpha.rows; ++y) {
        const auto* fr = f.ptr<cv::Vec3f>(y);
        const auto* br = b.ptr<cv::Vec3f>(y);
        const float* a = alpha.ptr<float>(y);
        auto* out = fa_a.ptr<cv::Vec4f>(y);
        auto* out_b = b1a.ptr<cv::Vec3f>(y);
        for (int x = 0; x < alpha.cols; ++x) {
            out[x] = cv::Vec4f(fr[x][0] * a[x], fr[x][1] * a[x], fr[x][2] * a[x], a[x]);
            out_b[x] = br[x] * (1.0f - a[x]);
        }
    }
}

// How far beyond a tile the second pass reads, and the first pass's box means before it.
int second_pass_reach(const BlurFusionWindows& windows) {
    return windows.small / 2 + 1;
}
int neighbourhood_reach(const BlurFusionWindows& windows) {
    return windows.large / 2 + second_pass_reach(windows) + 1;
}

// The estimate for one tile's pixels (the picture's colours where α is 0 or 255).
cv::Mat estimate_tile(const cv::Mat& source, const cv::Rect& tile, const BlurFusionWindows& windows,
                      TileWorkspace& workspace) {
    const int small_reach = second_pass_reach(windows);
    const int reach = neighbourhood_reach(windows);
    const cv::Rect bounds(0, 0, source.cols, source.rows);
    const cv::Rect area =
        cv::Rect(tile.x - reach, tile.y - reach, tile.width + 2 * reach, tile.height + 2 * reach) &
        bounds;
    const cv::Mat rgba = source(area);
    cv::Mat image = workspace.matrix(TileWorkspace::IMAGE, area.size(), CV_32FC3);
    cv::Mat alpha = workspace.matrix(TileWorkspace::ALPHA, area.size(), CV_32F);
    for (int y = 0; y < area.height; ++y) {
        const uchar* p = rgba.ptr<uchar>(y);
        auto* i = image.ptr<cv::Vec3f>(y);
        float* a = alpha.ptr<float>(y);
        for (int x = 0; x < area.width; ++x, p += 4) {
            i[x] = cv::Vec3f(p[0], p[1], p[2]) * (1.0f / 255.0f);
            a[x] = p[3] * (1.0f / 255.0f);
        }
    }
    // The first pass is needed where the second one's window reaches, the second on the tile.
    const cv::Rect near_tile =
        cv::Rect(tile.x - small_reach, tile.y - small_reach, tile.width + 2 * small_reach,
                 tile.height + 2 * small_reach) &
        bounds;
    const cv::Rect first_inner(near_tile.tl() - area.tl(), near_tile.size());
    cv::Mat fa_a = workspace.matrix(TileWorkspace::FA_A, area.size(), CV_32FC4);
    cv::Mat b1a = workspace.matrix(TileWorkspace::B1A, area.size(), CV_32FC3);
    weighted(image, image, alpha, fa_a, b1a);
    cv::Mat f1 = workspace.matrix(TileWorkspace::F1, near_tile.size(), CV_32FC3);
    cv::Mat b1 = workspace.matrix(TileWorkspace::B1, near_tile.size(), CV_32FC3);
    blur_fusion_pass(image, alpha, fa_a, b1a, windows.large, first_inner, f1, b1, workspace);

    const cv::Mat near_image = image(first_inner);
    const cv::Mat near_alpha = alpha(first_inner);
    fa_a = workspace.matrix(TileWorkspace::FA_A, near_tile.size(), CV_32FC4);
    b1a = workspace.matrix(TileWorkspace::B1A, near_tile.size(), CV_32FC3);
    weighted(f1, b1, near_alpha, fa_a, b1a);
    const cv::Rect second_inner(tile.tl() - near_tile.tl(), tile.size());
    cv::Mat f2 = workspace.matrix(TileWorkspace::F2, tile.size(), CV_32FC3);
    cv::Mat b2 = workspace.matrix(TileWorkspace::B2, tile.size(), CV_32FC3);
    blur_fusion_pass(near_image, near_alpha, fa_a, b1a, windows.small, second_inner, f2, b2,
                     workspace);

    cv::Mat estimate;
    f2.convertTo(estimate, CV_8UC3, 255.0);
    return estimate;
}

}  // namespace

QImage with_subject_colours(QImage cut_out, const BlurFusionWindows& windows) {
    QImage result = to_working_image(std::move(cut_out));
    const std::vector<cv::Rect> tiles = edge_tiles(const_mat_view(result));
    if (tiles.empty()) {
        return result;
    }
    // Every tile reads the cut-out's own colours around it, so the estimates are written only
    // once all are made (in place: no copy of the whole picture).
    std::vector<cv::Mat> estimates(tiles.size());
    {
        const cv::Mat source = const_mat_view(result);
        const int reach = neighbourhood_reach(windows);
        WorkspacePool workspaces(cv::Size(TILE + 2 * reach, TILE + 2 * reach));
        // Tile by tile (OpenCV's default stripes), so a core that got costly tiles or lost its
        // CPU for a while does not hold up the rest; the workspaces go from tile to tile.
        cv::parallel_for_(cv::Range(0, int(tiles.size())), [&](const cv::Range& range) {
            const WorkspacePool::Lease workspace(workspaces);
            for (int i = range.start; i < range.end; ++i) {
                estimates[size_t(i)] = estimate_tile(source, tiles[size_t(i)], windows, *workspace);
            }
        });
    }
    cv::Mat target = mat_view(result);
    cv::parallel_for_(cv::Range(0, int(tiles.size())), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            const cv::Rect& tile = tiles[size_t(i)];
            for (int y = 0; y < tile.height; ++y) {
                const uchar* estimate = estimates[size_t(i)].ptr<uchar>(y);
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
    });
    return result;
}

}  // namespace vexlora
