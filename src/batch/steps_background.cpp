// The background steps share one segmentation component per process.
#include "batch/steps_background.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

#include "segmentation/isnet_segmenter.h"

namespace vexlora::batch {
namespace {

std::shared_ptr<ForegroundSegmenter>& substitute_segmenter() {
    static std::shared_ptr<ForegroundSegmenter> substitute;
    return substitute;
}

IsNetSegmenter& network_segmenter() {
    static IsNetSegmenter instance(QCoreApplication::applicationDirPath());
    return instance;
}

}  // namespace

ForegroundSegmenter& background_segmenter() {
    if (const std::shared_ptr<ForegroundSegmenter>& substitute = substitute_segmenter()) {
        return *substitute;
    }
    return network_segmenter();
}

BackgroundNetworkLoad::BackgroundNetworkLoad(const std::vector<PlannedStep>& steps) {
    if (!any_step_cuts_out(steps) || substitute_segmenter()) {
        return;
    }
    kept_blocks_.emplace();
    if (first_cut_out_checks_picture(steps)) {
        return;  // the first cut-out loads it, once a picture has passed the check
    }
    IsNetSegmenter& network = network_segmenter();
    thread_ = std::thread([&network] {
        try {
            network.load();
        } catch (...) {
            // Silent on purpose: the step loads again and reports the failure.
        }
    });
}

BackgroundNetworkLoad::~BackgroundNetworkLoad() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void use_background_segmenter(std::shared_ptr<ForegroundSegmenter> segmenter) {
    substitute_segmenter() = std::move(segmenter);
}

}  // namespace vexlora::batch
