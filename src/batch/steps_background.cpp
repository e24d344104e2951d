// The background steps share one segmentation component per process.
#include "batch/steps_background.h"

#include <QCoreApplication>
#include <utility>

#include "segmentation/isnet_segmenter.h"

namespace vexlora::batch {
namespace {

std::shared_ptr<ForegroundSegmenter>& substitute_segmenter() {
    static std::shared_ptr<ForegroundSegmenter> substitute;
    return substitute;
}

}  // namespace

ForegroundSegmenter& background_segmenter() {
    if (const std::shared_ptr<ForegroundSegmenter>& substitute = substitute_segmenter()) {
        return *substitute;
    }
    static IsNetSegmenter instance(QCoreApplication::applicationDirPath());
    return instance;
}

void use_background_segmenter(std::shared_ptr<ForegroundSegmenter> segmenter) {
    substitute_segmenter() = std::move(segmenter);
}

}  // namespace vexlora::batch
