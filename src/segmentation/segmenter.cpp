#include "segmentation/segmenter.h"

namespace vexlora {

ForegroundSegmenter::~ForegroundSegmenter() = default;

}  // namespace vexlora
