#include "segmentation/isnet_segmenter.h"

#include <QDir>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "imaging/png_handover.h"
#include "imaging/working_image.h"
#include "segmentation/network_cache.h"

namespace vexlora {
namespace {

// Steps 2 and 3: a stretched bilinear 1024 × 1024 copy as a 1 × 3 × H × W float tensor of
// (v − 128) / 256 in R, G, B plane order.
cv::Mat input_tensor(const QImage& rgba) {
    const cv::Size side(SEGMENTATION_INPUT_SIZE, SEGMENTATION_INPUT_SIZE);
    cv::Mat small;
    cv::resize(const_mat_view(rgba), small, side, 0, 0, cv::INTER_LINEAR);
    cv::Mat rgb;
    cv::cvtColor(small, rgb, cv::COLOR_RGBA2RGB);
    const int shape[] = {1, 3, side.height, side.width};
    cv::Mat tensor(4, shape, CV_32F);
    std::vector<cv::Mat> planes;
    for (int c = 0; c < 3; ++c) {
        planes.emplace_back(side, CV_32F, tensor.ptr<float>(0, c));
    }
    std::vector<cv::Mat> channels;
    cv::split(rgb, channels);
    for (int c = 0; c < 3; ++c) {
        channels[static_cast<size_t>(c)].convertTo(planes[static_cast<size_t>(c)], CV_32F,
                                                   1.0 / 256.0, -128.0 / 256.0);
    }
    return tensor;
}

// Step 5: probability × 255 as 8-bit, resized to the picture's size with bilinear filtering.
cv::Mat mask_from_output(const cv::Mat& output, const cv::Size& picture) {
    if (output.total() != static_cast<size_t>(SEGMENTATION_INPUT_SIZE) * SEGMENTATION_INPUT_SIZE) {
        throw std::runtime_error("the segmentation model gave an output of an unexpected size");
    }
    const cv::Mat probability(SEGMENTATION_INPUT_SIZE, SEGMENTATION_INPUT_SIZE, CV_32F,
                              const_cast<float*>(output.ptr<float>()));
    cv::Mat small;
    probability.convertTo(small, CV_8U, 255.0);
    cv::Mat mask;
    cv::resize(small, mask, picture, 0, 0, cv::INTER_LINEAR);
    return mask;
}

}  // namespace

IsNetSegmenter::IsNetSegmenter(QString program_directory)
    : program_directory_(std::move(program_directory)) {}

QString IsNetSegmenter::model_path() const {
    const QString configured = qEnvironmentVariable(SEGMENTATION_MODEL_ENV);
    if (!configured.isEmpty()) {
        return configured;
    }
    return QDir(program_directory_).absoluteFilePath(QStringLiteral("models/isnet.onnx"));
}

QByteArray IsNetSegmenter::cut_out_foreground(const QByteArray& encoded) {
    QImage picture = decode_png_handover(encoded);
    const cv::Mat tensor = input_tensor(picture);
    const cv::Mat output = NetworkCache::instance().forward(model_path(), tensor);
    const cv::Mat mask = mask_from_output(output, cv::Size(picture.width(), picture.height()));
    // Step 6: alpha := mask, colours untouched.
    cv::Mat pixels = mat_view(picture);
    const int alpha_channel[] = {0, 3};
    cv::mixChannels(&mask, 1, &pixels, 1, alpha_channel, 1);
    return encode_png_handover(picture);
}

}  // namespace vexlora
