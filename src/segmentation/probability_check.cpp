#include "segmentation/probability_check.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "imaging/parallel_rows.h"
#include "segmentation/model_files.h"

namespace vexlora {
namespace {

// Values per stripe: a 1024 × 1024 output is 16 stripes.
constexpr std::size_t STRIPE = std::size_t{1} << 16;

bool is_probability(float value) {
    // False for NaN as well: every comparison with it is.
    return value >= -PROBABILITY_TOLERANCE && value <= 1.0f + PROBABILITY_TOLERANCE;
}

// How many of [first, end) are not probabilities; without a branch, so the loop vectorises.
std::size_t count_bad(const float* values, std::size_t first, std::size_t end) {
    std::size_t bad = 0;
    for (std::size_t i = first; i < end; ++i) {
        bad += is_probability(values[i]) ? 0 : 1;
    }
    return bad;
}

}  // namespace

void check_probabilities(const float* values, std::size_t count, const QString& model) {
    const std::size_t stripes = (count + STRIPE - 1) / STRIPE;
    std::atomic<std::size_t> bad{0};
    std::mutex example_mutex;
    std::size_t example = count;  // the earliest bad value found, for the message
    parallel_rows(static_cast<int>(stripes), [&](int first_stripe, int end_stripe) {
        const std::size_t first = static_cast<std::size_t>(first_stripe) * STRIPE;
        const std::size_t end = std::min(count, static_cast<std::size_t>(end_stripe) * STRIPE);
        const std::size_t found = count_bad(values, first, end);
        if (found == 0) {
            return;
        }
        bad += found;
        const auto position = static_cast<std::size_t>(
            std::find_if_not(values + first, values + end, is_probability) - values);
        const std::lock_guard<std::mutex> lock(example_mutex);
        example = std::min(example, position);
    });
    if (bad == 0) {
        return;
    }
    throw model_error(model,
                      QStringLiteral("gave an output that is not a probability (%1 of its %2 "
                                     "values, such as %3), as damaged weights do")
                          .arg(QString::number(bad.load()), QString::number(count),
                               QString::number(values[example])));
}

}  // namespace vexlora
