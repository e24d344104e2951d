#pragma once
// The segmentation component: an IS-Net salient-object network run by ONNX Runtime, with the
// model's own pre- and post-processing. The network is loaded once per process, on first use or
// by a preload.

#include <QString>

#include "segmentation/segmenter.h"

namespace vexlora {

// The network's square input side; smaller inputs visibly lose parts of the subject.
inline constexpr int SEGMENTATION_INPUT_SIZE = 1024;
inline constexpr const char* SEGMENTATION_MODEL_ENV = "VEXLORA_SEGMENTATION_MODEL";

class IsNetSegmenter final : public ForegroundSegmenter {
  public:
    // `program_directory` holds models/isnet.onnx (BASE_DIR); the environment variable
    // VEXLORA_SEGMENTATION_MODEL, when set, names the model file instead.
    explicit IsNetSegmenter(QString program_directory);

    QImage cut_out_foreground(const QImage& picture, Cancellation* cancel) override;

    // The preload's two steps (see NetworkCache::load and warm_up); both throw on failure.
    void load();
    void warm_up(Cancellation* cancel);

    QString model_path() const;

  private:
    QString program_directory_;
};

}  // namespace vexlora
