#pragma once
// The network's output is one probability per pixel. Damaged weights make it NaN (random bytes
// over one weight block turn every value into NaN), which the 8-bit mask would read as 0: an
// empty cut-out reported as a success. An output that is not a probability is therefore the
// model's failure.

#include <QString>
#include <cstddef>

namespace vexlora {

// How far outside 0..1 a value may lie and still be a probability: float rounding only, far
// below one step of the 8-bit mask.
inline constexpr float PROBABILITY_TOLERANCE = 1e-4f;

// Throws model_error (model_files.h) naming `model` unless every one of the `count` values is
// finite and within 0..1 give or take the tolerance. One pass, on every core.
void check_probabilities(const float* values, std::size_t count, const QString& model);

}  // namespace vexlora
