#pragma once

#include <QtGlobal>
#include <optional>

namespace vexlora {

// A typed size. A side whose number is too large to hold (more than 63 bits) is empty, so that
// the resize, not the reading, refuses it with a message naming the limit.
struct Dimensions {
    std::optional<qint64> width = 0;
    std::optional<qint64> height = 0;
};

}  // namespace vexlora
