// The network's output is accepted only as probabilities: a value that is NaN, infinite or
// outside 0..1 anywhere in it is the model's failure, named with the file and the set-up command.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "segmentation/probability_check.h"

namespace vexlora {
namespace {

const QString MODEL = QStringLiteral("/models/damaged.onnx");
constexpr std::size_t PLANE = 1024 * 1024;  // the network's output

// The failure's text, or empty when the values are accepted.
QString failure(const std::vector<float>& values) {
    try {
        check_probabilities(values.data(), values.size(), MODEL);
        return {};
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
}

TEST(ProbabilityCheck, AValueThatIsNotAProbabilityAnywhereIsTheModelsFailure) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // First, last, the edge of a stripe of the parallel pass, and the middle.
    for (const std::size_t at :
         {std::size_t{0}, PLANE - 1, std::size_t{65535}, std::size_t{65536}, PLANE / 2 + 7}) {
        for (const float bad : {nan, -nan, inf, -inf, -0.5f, 1.5f, 1.001f, -0.001f,
                                std::numeric_limits<float>::max()}) {
            std::vector<float> values(PLANE, 0.5f);
            values[at] = bad;
            const QString text = failure(values);
            EXPECT_TRUE(text.contains(MODEL)) << bad << " at " << at << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("not a probability"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("scripts/fetch-model"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("1 of its 1048576 values")))
                << text.toStdString();
        }
    }
}

TEST(ProbabilityCheck, ProbabilitiesPassWithinTheFloatTolerance) {
    for (const float good :
         {0.0f, -0.0f, 1.0f, 0.5f, 1e-30f, 1.0f + 1e-6f, -1e-6f, std::nextafter(1.0f, 2.0f)}) {
        std::vector<float> values(PLANE, good);
        EXPECT_TRUE(failure(values).isEmpty()) << good;
    }
    // Sizes that do not fill a stripe, and none at all.
    EXPECT_TRUE(failure({0.25f, 1.0f, 0.0f}).isEmpty());
    EXPECT_TRUE(failure({}).isEmpty());
    EXPECT_FALSE(failure({0.25f, 1.0f, std::nanf("")}).isEmpty());
}

// What damaged weights give: NaN everywhere. The message says how much and shows one.
TEST(ProbabilityCheck, AnOutputOfNaNEverywhereIsCountedInTheMessage) {
    const QString text = failure(std::vector<float>(PLANE, std::nanf("")));
    EXPECT_TRUE(text.contains(QStringLiteral("1048576 of its 1048576 values, such as nan")))
        << text.toStdString();
}

}  // namespace
}  // namespace vexlora
