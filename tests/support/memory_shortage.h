#pragma once
// Memory that has run out, for the pictures made while one of these lives: every working-image
// allocation and conversion fails as it would on a machine out of memory.

#include <QImage>

#include "imaging/working_image.h"

namespace vexlora::test {

class SimulatedMemoryShortage : public PixelMemory {
  public:
    SimulatedMemoryShortage() : scope_(*this) {}

    QImage allocate(int, int) override { return {}; }
    QImage convert(QImage&&) override { return {}; }

  private:
    PixelMemoryScope scope_;
};

}  // namespace vexlora::test
