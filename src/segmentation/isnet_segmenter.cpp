#include "segmentation/isnet_segmenter.h"

#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

#include "core/cancellation.h"
#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"
#include "segmentation/model_files.h"
#include "segmentation/network_cache.h"
#include "segmentation/runtime_memory.h"

namespace vexlora {
namespace {

// The network's input: a stretched bilinear side × side copy as a 1 × 3 × H × W float tensor of
// (v − mean) / std in R, G, B plane order. The planes are made in stripes of rows on every core
// (one core's split and conversions were a visible share of the work around a pass); each
// stripe's values are those of the whole plane's conversion, element by element.
std::vector<float> input_tensor(const cv::Mat& rgba) {
    const int side = SEGMENTATION_INPUT_SIZE;
    cv::Mat small;
    cv::resize(rgba, small, cv::Size(side, side), 0, 0, cv::INTER_LINEAR);
    const size_t plane = static_cast<size_t>(side) * side;
    std::vector<float> tensor(3 * plane);
    parallel_rows(side, [&](int first, int end) {
        const cv::Mat rows = small.rowRange(first, end);
        cv::Mat channel;
        for (int c = 0; c < 3; ++c) {  // R, G, B; alpha is not an input
            cv::extractChannel(rows, channel, c);
            cv::Mat to(
                end - first, side, CV_32F,
                tensor.data() + static_cast<size_t>(c) * plane + static_cast<size_t>(first) * side);
            channel.convertTo(to, CV_32F, 1.0 / SEGMENTATION_INPUT_STD,
                              -SEGMENTATION_INPUT_MEAN / SEGMENTATION_INPUT_STD);
        }
    });
    return tensor;
}

// The mask from the network's output: probability × 255 as 8-bit, resized to the picture's size
// with bilinear filtering.
cv::Mat mask_from_output(std::vector<float>& output, const cv::Size& picture) {
    if (output.size() != static_cast<size_t>(SEGMENTATION_INPUT_SIZE) * SEGMENTATION_INPUT_SIZE) {
        throw std::runtime_error("The segmentation model gave an output of an unexpected size.");
    }
    const cv::Mat probability(SEGMENTATION_INPUT_SIZE, SEGMENTATION_INPUT_SIZE, CV_32F,
                              output.data());
    cv::Mat small;
    probability.convertTo(small, CV_8U, 255.0);
    cv::Mat mask;
    cv::resize(small, mask, picture, 0, 0, cv::INTER_LINEAR);
    return mask;
}

// `out` is the photo's colours with the mask as alpha. Our own row kernel: a copy and a channel
// mix in OpenCV are two passes over 48 MB on one core.
void with_alpha(const cv::Mat& photo, const cv::Mat& mask, cv::Mat& out) {
    parallel_rows(photo.rows, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar* from = photo.ptr<uchar>(y);
            const uchar* alpha = mask.ptr<uchar>(y);
            uchar* to = out.ptr<uchar>(y);
            for (int x = 0; x < photo.cols; ++x, from += 4, to += 4) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = alpha[x];
            }
        }
    });
}

}  // namespace

IsNetSegmenter::IsNetSegmenter(QString program_directory, ForwardPass forward, EdgeStage edges)
    : program_directory_(std::move(program_directory)),
      forward_(std::move(forward)),
      edges_(edges) {}

std::vector<float> IsNetSegmenter::forward(std::vector<float>& tensor, Cancellation* cancel) const {
    if (forward_) {
        return forward_(tensor, SEGMENTATION_INPUT_SIZE, cancel);
    }
    return NetworkCache::instance().forward(model_path(), tensor, SEGMENTATION_INPUT_SIZE, cancel);
}

QString IsNetSegmenter::model_path() const {
    return segmentation_model_path(program_directory_);
}

void IsNetSegmenter::load() {
    NetworkCache::instance().load(model_path());
}

void IsNetSegmenter::warm_up(Cancellation& cancel) {
    NetworkCache::instance().warm_up(model_path(), SEGMENTATION_INPUT_SIZE, cancel);
}

cv::Mat IsNetSegmenter::network_mask(const cv::Mat& rgba, Cancellation* cancel) const {
    std::vector<float> tensor = input_tensor(rgba);
    std::vector<float> output = forward(tensor, cancel);
    return mask_from_output(output, rgba.size());
}

cv::Mat IsNetSegmenter::looked_at_mask(const cv::Mat& photo, Cancellation* cancel) const {
    // The second pass reuses the first one's memory; all of it is returned before the edges.
    const KeptRuntimeBlocks kept;
    // The first pass is the model's published pipeline, unchanged.
    cv::Mat mask = network_mask(photo, cancel);
    if (!edges_.second_look) {
        return mask;
    }
    if (const auto box = second_look_box(mask, SEGMENTATION_INPUT_SIZE, edges_.rule)) {
        if (cancel) {
            cancel->throw_if_requested();  // between the passes, as during them
        }
        fuse_second_look(mask, network_mask(photo(*box), cancel), *box, edges_.rule);
    }
    return mask;
}

namespace {

const QImage& checked_picture(const QImage& picture) {
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) {
        throw std::invalid_argument("There is no picture to segment.");
    }
    return picture;
}

}  // namespace

QImage IsNetSegmenter::cut_out_foreground(const QImage& picture, Cancellation* cancel) {
    const QImage source = to_working_image(checked_picture(picture));
    return finished_cut_out(source, looked_at_mask(const_mat_view(source), cancel), std::nullopt,
                            cancel);
}

QImage IsNetSegmenter::cut_out_in_box(const QImage& picture, const QRect& box, Cancellation* cancel,
                                      const QImage& automatic) {
    const QImage source = to_working_image(checked_picture(picture));
    const cv::Mat photo = const_mat_view(source);
    const cv::Rect user_box = cv::Rect(box.x(), box.y(), box.width(), box.height()) &
                              cv::Rect(0, 0, photo.cols, photo.rows);
    if (user_box.empty()) {
        throw std::invalid_argument("The subject's box is not within the picture.");
    }
    cv::Mat mask;
    {
        const KeptRuntimeBlocks kept;  // both passes share the runtime's memory
        const cv::Rect region = box_pass_region(user_box, photo.size(), edges_.box);
        const cv::Mat seen = network_mask(photo(region), cancel);
        cv::Mat whole;
        if (edges_.box.uses_automatic()) {
            if (!automatic.isNull() && automatic.size() == picture.size()) {
                cv::extractChannel(const_mat_view(to_working_image(automatic)), whole, 3);
            } else {
                if (cancel) {
                    cancel->throw_if_requested();
                }
                whole = network_mask(photo, cancel);
            }
        }
        mask = fused_box_pass(photo.size(), user_box, seen, region, whole, edges_.box);
    }
    return finished_cut_out(source, std::move(mask), user_box, cancel);
}

QImage IsNetSegmenter::finished_cut_out(const QImage& source, cv::Mat mask,
                                        const std::optional<cv::Rect>& user_box,
                                        Cancellation* cancel) const {
    const cv::Mat photo = const_mat_view(source);
    if (edges_.clear_strays) {
        clear_stray_alpha(mask, SEGMENTATION_INPUT_SIZE, edges_.rule);
    }
    if (user_box ? edges_.matte_in_box : edges_.matte) {
        if (cancel) {
            cancel->throw_if_requested();
        }
        matte_unsure_regions(photo, mask, user_box, edges_.matting, cancel);
    }
    // The mask becomes the alpha; the colours stay the photo's, but for the edge's below. The
    // result is a fresh picture, not a detached copy of the photo, so it sits on huge pages.
    QImage result = allocate_working_image(source.width(), source.height());
    cv::Mat pixels = mat_view(result);
    with_alpha(photo, mask, pixels);
    if (!edges_.subject_colours) {
        return result;
    }
    if (cancel) {
        cancel->throw_if_requested();
    }
    pixels.release();
    return with_subject_colours(std::move(result), edges_.windows);
}

}  // namespace vexlora
