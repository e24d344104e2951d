#pragma once
// The segmentation component: an IS-Net salient-object network run by ONNX Runtime, with the
// model's own pre- and post-processing as its first pass, then the edge stage (a second look at
// a small subject, the subject's colours at its edge). The network is loaded once per process,
// on first use or by a preload.

#include <QString>
#include <functional>
#include <vector>

#include "imaging/subject_colours.h"
#include "segmentation/box_pass.h"
#include "segmentation/isnet_model.h"
#include "segmentation/matting_stage.h"
#include "segmentation/second_look.h"
#include "segmentation/segmenter.h"

namespace vexlora {

// One forward pass of the network: the 1 × 3 × side × side input tensor in, the side × side
// probabilities out.
using ForwardPass =
    std::function<std::vector<float>(std::vector<float>& input, int side, Cancellation* cancel)>;

// What the component adds to the model's published pipeline at the subject's edges. The
// published pipeline alone (all off) is what the benchmark compares against.
struct EdgeStage {
    // A second pass of the network on the subject's box, where it sees the subject clearly larger.
    bool second_look = true;
    // The subject's own colour estimated where the mask is partial.
    bool subject_colours = true;
    // Faint alpha far from the subject cleared (see SecondLookRule::least_part).
    bool clear_strays = true;
    SecondLookRule rule;
    BlurFusionWindows windows;
    // The cut-out inside the user's box.
    BoxPassRule box;
    // The matting stage over the edge stage's alpha (see matting_stage.h), in the automatic
    // cut-out and in the user's box. Off in the automatic one: on the truth set it more than
    // halves the mean error, but its worst subject is 1.16x the single pass (a cymbal the colour
    // of the floor). Inside the box it meets the targets there (bench_truth_set).
    bool matte = false;
    bool matte_in_box = true;
    MattingRule matting;

    // The model's published pipeline alone.
    static EdgeStage published_pipeline() {
        EdgeStage edges;
        edges.second_look = false;
        edges.subject_colours = false;
        edges.clear_strays = false;
        edges.matte = false;
        edges.matte_in_box = false;
        return edges;
    }
};

class IsNetSegmenter final : public ForegroundSegmenter {
  public:
    // `program_directory` holds the model (BASE_DIR, see SEGMENTATION_MODEL_FILE); the
    // environment variable SEGMENTATION_MODEL_ENV, when set, names the model file instead.
    // `forward` replaces the process's network (tests pin the pre- and post-processing with a
    // fake); by default the model is run from the process-wide cache.
    explicit IsNetSegmenter(QString program_directory, ForwardPass forward = {},
                            EdgeStage edges = {});

    QImage cut_out_foreground(const QImage& picture, Cancellation* cancel) override;
    // The box pass (see box_pass.h) fused with `automatic`, or with a pass of its own when that
    // is null and the rule fuses, then the edge stage's stray clearing and colours.
    QImage cut_out_in_box(const QImage& picture, const QRect& box, Cancellation* cancel,
                          const QImage& automatic = QImage()) override;

    // The preload's two steps (see NetworkCache::load and warm_up); both throw on failure.
    void load();
    void warm_up(Cancellation& cancel);

    QString model_path() const;

  private:
    std::vector<float> forward(std::vector<float>& tensor, Cancellation* cancel) const;
    // The published pipeline on a picture or a part of it (RGBA): its mask at its own size.
    cv::Mat network_mask(const cv::Mat& rgba, Cancellation* cancel) const;
    // The first pass's mask, with the second look fused in where it runs.
    cv::Mat looked_at_mask(const cv::Mat& photo, Cancellation* cancel) const;
    // The picture with `mask` as its alpha, after the edge stage's stray clearing, the matting
    // stage and the colours; `user_box` is the user's box, when there is one.
    QImage finished_cut_out(const QImage& source, cv::Mat mask,
                            const std::optional<cv::Rect>& user_box, Cancellation* cancel) const;

    QString program_directory_;
    ForwardPass forward_;
    EdgeStage edges_;
};

}  // namespace vexlora
