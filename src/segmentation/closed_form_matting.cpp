/*
 * Solves for alpha in the unknown band of a trimap by minimising a matting Laplacian built from
 * 3×3 colour windows. The system covers only the unknown pixels, with known pixels moved to the
 * right-hand side. index_unknowns numbers the unknown pixels, and window_statistics caches each
 * needed window's mean and inverse covariance. laplacian_row and build_system assemble the sparse
 * system in compressed rows. solve then runs preconditioned conjugate gradients, warm-started from
 * the guess. The result is clamped to [0, 1] and written back into a full alpha image whose known
 * pixels are exactly 0 or 1.
 */
#include "segmentation/closed_form_matting.h"

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/cancellation.h"
#include "imaging/parallel_rows.h"

namespace vexlora {
namespace {

// A window is 3×3 pixels.
constexpr int WINDOW_PIXELS = 9;
constexpr int STAT_VALUES = 9;  // mean (3), then the inverse covariance's upper triangle (6)

// Trimap 0 is background and 255 is foreground; every value in between counts as unknown.
bool is_unknown(uchar t) {
    return t != 0 && t != 255;
}

// Where the unknown pixels sit: their index in raster order, −1 for the known ones.
struct UnknownIndex {
    std::vector<int> of_pixel;
    std::vector<int> pixel_of;  // the inverse
};

// For example, on a 3-wide trimap with unknown pixels at raster 4 and 5, of_pixel[4] = 0,
// of_pixel[5] = 1 and pixel_of = {4, 5}.
UnknownIndex index_unknowns(const cv::Mat& trimap) {
    UnknownIndex index;
    index.of_pixel.assign(trimap.total(), -1);
    for (int y = 0; y < trimap.rows; ++y) {
        const uchar* t = trimap.ptr<uchar>(y);
        for (int x = 0; x < trimap.cols; ++x) {
            if (is_unknown(t[x])) {
                const int pixel = y * trimap.cols + x;
                index.of_pixel[size_t(pixel)] = int(index.pixel_of.size());
                index.pixel_of.push_back(pixel);
            }
        }
    }
    return index;
}

// Each window's mean colour and inverse regularised covariance, for the windows (centres off the
// border) within one pixel of an unknown pixel, in double precision: with a small epsilon the
// inverse is huge across the colour line, so a rounded mean would be noise.
struct WindowStatistics {
    std::vector<int> of_pixel;  // the window centred on a pixel, −1 when not built
    std::vector<double> values;

    const double* at(int pixel) const {
        return &values[size_t(of_pixel[size_t(pixel)]) * STAT_VALUES];
    }
};

WindowStatistics window_statistics(const cv::Mat& colours, const cv::Mat& trimap, double epsilon) {
    const int w = colours.cols;
    const int h = colours.rows;
    WindowStatistics stats;
    stats.of_pixel.assign(size_t(w) * h, -1);
    std::vector<int> centres;
    // Centres skip the outermost row and column so that each window lies wholly inside the
    // picture.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                const uchar* t = trimap.ptr<uchar>(y + dy);
                touches = is_unknown(t[x - 1]) || is_unknown(t[x]) || is_unknown(t[x + 1]);
            }
            // Every window centred within one pixel of an unknown pixel contains that pixel, so it
            // is built here. This keeps stats.at valid for every window laplacian_row looks up.
            if (touches) {
                stats.of_pixel[size_t(y) * w + x] = int(centres.size());
                centres.push_back(y * w + x);
            }
        }
    }
    stats.values.resize(centres.size() * STAT_VALUES);
    // Each centre writes only its own STAT_VALUES slots, so the rows can run in parallel.
    parallel_rows(int(centres.size()), [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            const int x = centres[size_t(k)] % w;
            const int y = centres[size_t(k)] / w;
            double mean[3] = {0, 0, 0};
            double second[6] = {0, 0, 0, 0, 0, 0};  // rr rg rb gg gb bb
            for (int dy = -1; dy <= 1; ++dy) {
                const cv::Vec3f* row = colours.ptr<cv::Vec3f>(y + dy);
                for (int dx = -1; dx <= 1; ++dx) {
                    const cv::Vec3f& c = row[x + dx];
                    mean[0] += c[0];
                    mean[1] += c[1];
                    mean[2] += c[2];
                    second[0] += double(c[0]) * c[0];
                    second[1] += double(c[0]) * c[1];
                    second[2] += double(c[0]) * c[2];
                    second[3] += double(c[1]) * c[1];
                    second[4] += double(c[1]) * c[2];
                    second[5] += double(c[2]) * c[2];
                }
            }
            for (double& m : mean) {
                m /= WINDOW_PIXELS;
            }
            // epsilon/9 is added to the covariance's diagonal. This keeps the matrix invertible in
            // a flat-coloured window, where the plain covariance would be singular.
            const double reg = epsilon / WINDOW_PIXELS;
            const double a = second[0] / WINDOW_PIXELS - mean[0] * mean[0] + reg;
            const double b = second[1] / WINDOW_PIXELS - mean[0] * mean[1];
            const double c = second[2] / WINDOW_PIXELS - mean[0] * mean[2];
            const double d = second[3] / WINDOW_PIXELS - mean[1] * mean[1] + reg;
            const double e = second[4] / WINDOW_PIXELS - mean[1] * mean[2];
            const double f = second[5] / WINDOW_PIXELS - mean[2] * mean[2] + reg;
            // The inverse of the symmetric [[a b c] [b d e] [c e f]] by cofactors.
            const double A = d * f - e * e;
            const double B = c * e - b * f;
            const double C = b * e - c * d;
            const double det = a * A + b * B + c * C;
            // A zero determinant stores a zero inverse. The window then adds only the uniform 1/9
            // term to each pair.
            const double inv = std::abs(det) > 0 ? 1.0 / det : 0.0;
            double* out = &stats.values[size_t(k) * STAT_VALUES];
            out[0] = mean[0];
            out[1] = mean[1];
            out[2] = mean[2];
            out[3] = A * inv;
            out[4] = B * inv;
            out[5] = C * inv;
            out[6] = (a * f - c * c) * inv;
            out[7] = (b * c - a * e) * inv;
            out[8] = (a * d - b * b) * inv;
        }
    });
    return stats;
}

// One unknown pixel's row of the Laplacian: the 5 × 5 neighbourhood's entries (a window holds
// both pixels only within two pixels of each other) and which of them any window touched.
struct LaplacianRow {
    std::array<double, 25> value{};
    std::array<bool, 25> touched{};
};

// For each window that holds pixel i and a neighbour j, this adds δij − (1 + (ci − μ)ᵀ Σ⁻¹ (cj −
// μ)) / 9 to entry j. Sums over all such windows give row i of the Laplacian.
LaplacianRow laplacian_row(const cv::Mat& colours, const WindowStatistics& stats, int x, int y) {
    LaplacianRow row;
    const int w = colours.cols;
    const int h = colours.rows;
    const cv::Vec3f& ci = colours.at<cv::Vec3f>(y, x);
    for (int cy = y - 1; cy <= y + 1; ++cy) {
        for (int cx = x - 1; cx <= x + 1; ++cx) {
            if (cx < 1 || cy < 1 || cx > w - 2 || cy > h - 2) {
                continue;  // windows lie wholly inside the picture
            }
            const double* s = stats.at(cy * w + cx);
            const double di[3] = {ci[0] - s[0], ci[1] - s[1], ci[2] - s[2]};
            // v is Σ⁻¹(ci − μ), read from the symmetric layout in which s[4], s[5] and s[7] serve
            // both triangles.
            const double v[3] = {s[3] * di[0] + s[4] * di[1] + s[5] * di[2],
                                 s[4] * di[0] + s[6] * di[1] + s[7] * di[2],
                                 s[5] * di[0] + s[7] * di[1] + s[8] * di[2]};
            for (int jy = cy - 1; jy <= cy + 1; ++jy) {
                const cv::Vec3f* crow = colours.ptr<cv::Vec3f>(jy);
                for (int jx = cx - 1; jx <= cx + 1; ++jx) {
                    const cv::Vec3f& cj = crow[jx];
                    const double dot =
                        v[0] * (cj[0] - s[0]) + v[1] * (cj[1] - s[1]) + v[2] * (cj[2] - s[2]);
                    // The offset from (x, y), each coordinate in −2..2, becomes a 0..24 slot. For
                    // example, jx = x + 1 and jy = y − 2 give slot 3.
                    const size_t slot = size_t((jy - y + 2) * 5 + (jx - x + 2));
                    row.value[slot] +=
                        (jx == x && jy == y ? 1.0 : 0.0) - (1.0 + dot) / WINDOW_PIXELS;
                    row.touched[slot] = true;
                }
            }
        }
    }
    return row;
}

// The system L_UU x = b, b = −L_UK α_K, in compressed rows (the matrix is symmetric, so the
// same arrays are its compressed columns).
struct UnknownSystem {
    // Row i's entries occupy [outer[i], outer[i + 1]). Inner holds their unknown-column indexes.
    std::vector<int> outer;
    std::vector<int> inner;
    std::vector<double> values;
    Eigen::VectorXd rhs;
};

// Runs two parallel passes with a prefix sum between them. The first pass counts each row's
// unknown entries and sums its known part into rhs. The second fills each row's slice.
// laplacian_row is computed again in each pass.
UnknownSystem build_system(const cv::Mat& colours, const cv::Mat& trimap, const UnknownIndex& index,
                           double epsilon) {
    const int w = colours.cols;
    const int n = int(index.pixel_of.size());
    const WindowStatistics stats = window_statistics(colours, trimap, epsilon);
    const auto for_each_entry = [&](int i, const auto& unknown_entry, const auto& known_entry) {
        const int pixel = index.pixel_of[size_t(i)];
        const int x = pixel % w;
        const int y = pixel / w;
        const LaplacianRow row = laplacian_row(colours, stats, x, y);
        for (int slot = 0; slot < 25; ++slot) {
            if (!row.touched[size_t(slot)]) {
                continue;
            }
            const int jx = x + slot % 5 - 2;
            const int jy = y + slot / 5 - 2;
            // Touched slots lie inside some window, and so inside the picture, so this lookup
            // never leaves of_pixel.
            const int j = index.of_pixel[size_t(jy) * w + jx];
            if (j >= 0) {
                unknown_entry(j, row.value[size_t(slot)]);
            } else {
                // A known neighbour contributes −L_ij α_j to rhs, with α 1 for foreground and 0
                // for background.
                known_entry(trimap.at<uchar>(jy, jx) == 255 ? 1.0 : 0.0, row.value[size_t(slot)]);
            }
        }
    };
    UnknownSystem system;
    system.outer.assign(size_t(n) + 1, 0);
    system.rhs = Eigen::VectorXd::Zero(n);
    parallel_rows(n, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            int count = 0;
            double known = 0;
            for_each_entry(
                i, [&](int, double) { ++count; },
                [&](double alpha, double value) { known -= value * alpha; });
            // Counts are stored one place ahead so that the prefix sum below turns them into
            // offsets. For example, counts 3 and 5 become outer {0, 3, 8}.
            system.outer[size_t(i) + 1] = count;
            system.rhs[i] = known;
        }
    });
    for (int i = 0; i < n; ++i) {
        system.outer[size_t(i) + 1] += system.outer[size_t(i)];
    }
    system.inner.resize(size_t(system.outer[size_t(n)]));
    system.values.resize(system.inner.size());
    parallel_rows(n, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            // Each row writes only its own slice. Slots go in raster order, as do unknown indexes,
            // so inner comes out ascending within each row.
            size_t at = size_t(system.outer[size_t(i)]);
            for_each_entry(
                i,
                [&](int j, double value) {
                    system.inner[at] = j;
                    system.values[at++] = value;
                },
                [](double, double) {});
        }
    });
    return system;
}

// y = A x over the compressed rows, on every core.
void multiply(const UnknownSystem& system, const Eigen::VectorXd& x, Eigen::VectorXd& y) {
    parallel_rows(
        int(x.size()),
        [&](int first, int end) {
            for (int i = first; i < end; ++i) {
                double sum = 0;
                for (int k = system.outer[size_t(i)]; k < system.outer[size_t(i) + 1]; ++k) {
                    sum += system.values[size_t(k)] * x[system.inner[size_t(k)]];
                }
                y[i] = sum;
            }
        },
        64);
}

// Preconditioned conjugate gradients from `x`; returns the iterations run.
int solve(const UnknownSystem& system, Eigen::VectorXd& x, const ClosedFormRule& rule,
          Cancellation* cancel, double& relative_residual) {
    using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    const int n = int(x.size());
    // The compressed rows are mapped as compressed columns. This gives the same matrix only
    // because the Laplacian is symmetric.
    const Eigen::Map<const Matrix> matrix(n, n, int(system.values.size()), system.outer.data(),
                                          system.inner.data(), system.values.data());
    Eigen::IncompleteCholesky<double, Eigen::Lower, Eigen::NaturalOrdering<int>> preconditioner;
    preconditioner.compute(Matrix(matrix));
    const double rhs_norm = system.rhs.norm();
    // With no known foreground touching the band, rhs is zero and x is set to zero without
    // iterating.
    if (rhs_norm == 0) {
        x.setZero();
        relative_residual = 0;
        return 0;
    }
    Eigen::VectorXd product(n);
    multiply(system, x, product);
    Eigen::VectorXd residual = system.rhs - product;
    // If the incomplete Cholesky factorisation failed, z is the plain residual, so the loop runs
    // unpreconditioned conjugate gradients.
    Eigen::VectorXd z = preconditioner.info() == Eigen::Success
                            ? Eigen::VectorXd(preconditioner.solve(residual))
                            : residual;
    Eigen::VectorXd direction = z;
    double rz = residual.dot(z);
    int iteration = 0;
    relative_residual = residual.norm() / rhs_norm;
    // The loop stops at most_iterations, at the tolerance on ‖r‖/‖b‖, on a cancellation request,
    // or on non-positive curvature. Cancellation is checked once per iteration.
    while (iteration < rule.most_iterations && relative_residual > rule.tolerance) {
        if (cancel) {
            cancel->throw_if_requested();
        }
        multiply(system, direction, product);
        const double curvature = direction.dot(product);
        if (!(curvature > 0)) {
            break;
        }
        const double step = rz / curvature;
        x += step * direction;
        residual -= step * product;
        ++iteration;
        relative_residual = residual.norm() / rhs_norm;
        z = preconditioner.info() == Eigen::Success
                ? Eigen::VectorXd(preconditioner.solve(residual))
                : residual;
        const double next_rz = residual.dot(z);
        // The next search direction is z plus the previous one scaled by the ratio of successive
        // rᵀz values.
        direction = z + (next_rz / rz) * direction;
        rz = next_rz;
    }
    return iteration;
}

}  // namespace

cv::Mat closed_form_alpha(const cv::Mat& colours, const cv::Mat& trimap, const cv::Mat& guess,
                          const ClosedFormRule& rule, Cancellation* cancel,
                          ClosedFormReport* report) {
    CV_Assert(colours.type() == CV_32FC3 && trimap.type() == CV_8U &&
              colours.size() == trimap.size());
    cv::Mat alpha(trimap.size(), CV_32F);
    for (int y = 0; y < trimap.rows; ++y) {
        const uchar* t = trimap.ptr<uchar>(y);
        float* a = alpha.ptr<float>(y);
        const float* g = guess.empty() ? nullptr : guess.ptr<float>(y);
        for (int x = 0; x < trimap.cols; ++x) {
            // The starting alpha for unknown pixels is guess when one is given, read as float at
            // the trimap's size, else 0.5. This is also the solver's warm start.
            a[x] = t[x] == 255 ? 1.0F : t[x] == 0 ? 0.0F : g ? g[x] : 0.5F;
        }
    }
    const UnknownIndex index = index_unknowns(trimap);
    const int n = int(index.pixel_of.size());
    if (report) {
        *report = {n, 0, 0};
    }
    if (n == 0) {
        return alpha;
    }
    if (cancel) {
        cancel->throw_if_requested();
    }
    const UnknownSystem system = build_system(colours, trimap, index, rule.epsilon);
    Eigen::VectorXd x(n);
    for (int i = 0; i < n; ++i) {
        x[i] = alpha.at<float>(index.pixel_of[size_t(i)] / trimap.cols,
                               index.pixel_of[size_t(i)] % trimap.cols);
    }
    double residual = 0;
    const int iterations = solve(system, x, rule, cancel, residual);
    for (int i = 0; i < n; ++i) {
        alpha.at<float>(index.pixel_of[size_t(i)] / trimap.cols,
                        index.pixel_of[size_t(i)] % trimap.cols) =
            float(std::clamp(x[i], 0.0, 1.0));
    }
    if (report) {
        *report = {n, iterations, residual};
    }
    return alpha;
}

}  // namespace vexlora
