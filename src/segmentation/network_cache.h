#pragma once
// The process's one copy of the segmentation network: loaded on first use, kept, and run by one
// thread at a time (a cv::dnn::Net is not safe to run concurrently).

#include <QString>
#include <mutex>
#include <opencv2/core/mat.hpp>
#include <opencv2/dnn.hpp>

namespace vexlora {

class NetworkCache {
  public:
    static NetworkCache& instance();

    // Loads the model at `path` unless it is already loaded, then runs one forward pass and
    // returns the output named "output". Throws std::runtime_error naming the path and the
    // set-up command when the model is missing or cannot be loaded; a failed load is retried on
    // the next call (the user may have run the set-up meanwhile).
    cv::Mat forward(const QString& path, const cv::Mat& input);

  private:
    NetworkCache() = default;
    void load(const QString& path);

    std::mutex mutex_;
    QString loaded_path_;
    cv::dnn::Net net_;
};

}  // namespace vexlora
