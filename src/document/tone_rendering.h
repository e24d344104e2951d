#pragma once
// The tone sliders' picture, computed from the original with the five settings. Its buffers
// are kept between slider steps (fresh pages are the step's largest cost) until released.

#include <QImage>
#include <vector>

#include "document/tone_settings.h"

namespace vexlora {

class ToneRendering {
  public:
    virtual ~ToneRendering() = default;

    // Throws on failure (e.g. out of memory).
    virtual QImage render(const QImage& original, const ToneSettings& settings) = 0;
    // Gives back the kept buffers; the next render allocates them again.
    virtual void release() = 0;
    // The buffers kept meanwhile, counted against the document's memory budget.
    virtual std::vector<QImage> held() const { return {}; }
};

}  // namespace vexlora
