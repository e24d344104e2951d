#include <gtest/gtest.h>

#include <QImage>
#include <stdexcept>

#include "batch/pipeline.h"
#include "core/cancellation.h"

namespace vexlora::batch {
namespace {

PlannedStep step_that(const StepAction& action) {
    static const StepDefinition definition{"cut", {}, {}, "Background removal failed", {}};
    return PlannedStep{"cut", &definition, action};
}

// A step stopped by Ctrl+C leaves its picture not done; any other exception is that picture's
// failure, under the step's heading.
TEST(Pipeline, AStoppedStepAbandonsThePictureAFailedOneFailsIt) {
    const QImage picture(2, 2, QImage::Format_RGBA8888);
    const std::vector<PlannedStep> stopped = {
        step_that([](const QImage&) -> QImage { throw Cancelled(); })};
    EXPECT_THROW(apply_steps(stopped, picture, PictureHooks{}), Abandoned);

    const std::vector<PlannedStep> failed = {
        step_that([](const QImage&) -> QImage { throw std::runtime_error("no model"); })};
    try {
        apply_steps(failed, picture, PictureHooks{});
        FAIL() << "no exception";
    } catch (const Abandoned&) {
        FAIL() << "a failure taken for an interrupt";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Background removal failed:\nno model");
    }
}

}  // namespace
}  // namespace vexlora::batch
