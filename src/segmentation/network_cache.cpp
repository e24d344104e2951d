#include "segmentation/network_cache.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace vexlora {
namespace {

// The graph output the model preparation keeps; OpenCV names each layer by its first output.
constexpr const char* MODEL_OUTPUT_LAYER = "output";

const char* const SETUP_HINT = "run `make run` (or `scripts/fetch-model <bin-dir>`) to set it up";

std::runtime_error model_error(const QString& path, const QString& reason) {
    return std::runtime_error(
        QStringLiteral("The segmentation model %1 %2; %3.")
            .arg(QDir::toNativeSeparators(path), reason, QString::fromLatin1(SETUP_HINT))
            .toStdString());
}

}  // namespace

NetworkCache& NetworkCache::instance() {
    static NetworkCache cache;
    return cache;
}

void NetworkCache::load(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        throw model_error(path, QStringLiteral("is missing"));
    }
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(QFile::encodeName(path).toStdString());
        if (net.empty()) {
            throw model_error(path, QStringLiteral("could not be loaded"));
        }
        net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        net_ = std::move(net);
        loaded_path_ = path;
    } catch (const cv::Exception& error) {
        throw model_error(
            path,
            QStringLiteral("could not be loaded (%1)").arg(QString::fromStdString(error.err)));
    }
}

cv::Mat NetworkCache::forward(const QString& path, const cv::Mat& input) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (loaded_path_ != path || net_.empty()) {
        loaded_path_.clear();
        net_ = cv::dnn::Net();
        load(path);
    }
    try {
        net_.setInput(input);
        return net_.forward(MODEL_OUTPUT_LAYER).clone();
    } catch (const cv::Exception& error) {
        throw std::runtime_error("The segmentation model failed to run: " + error.err);
    }
}

}  // namespace vexlora
