// The background tools as batch steps; they share one segmentation component per process.
#include "batch/steps_background.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <utility>

#include "batch/interrupt.h"
#include "batch/registry.h"
#include "segmentation/isnet_segmenter.h"
#include "tools/background.h"

namespace vexlora::batch {
namespace {

std::shared_ptr<ForegroundSegmenter>& substitute_segmenter() {
    static std::shared_ptr<ForegroundSegmenter> substitute;
    return substitute;
}

// The model lies beside the program, as for the editor (BASE_DIR/models/isnet.onnx).
ForegroundSegmenter& segmenter() {
    if (const std::shared_ptr<ForegroundSegmenter>& substitute = substitute_segmenter()) {
        return *substitute;
    }
    static IsNetSegmenter instance(QCoreApplication::applicationDirPath());
    return instance;
}

QColor parse_color(const QString& value) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(value.trimmed()).hasMatch()) {
        throw UsageError(QStringLiteral("background-color: '%1' is not a colour #RRGGBB")
                             .arg(value)
                             .toStdString());
    }
    return QColor(value.trimmed());
}

int parse_radius(const QString& value) {
    bool ok = false;
    const int radius = value.trimmed().toInt(&ok);
    if (!ok || radius < 0) {
        throw UsageError(
            QStringLiteral("blur-background: '%1' is not a whole number of pixels (0 or more)")
                .arg(value)
                .toStdString());
    }
    return radius;
}

// A radius beyond the picture's longer side leaves nothing of the picture to see; such radii
// are brought down to that side, and the user is told.
int radius_within(const QImage& image, int radius) {
    const int side = std::max(image.width(), image.height());
    if (radius <= side) {
        return radius;
    }
    step_note(QStringLiteral("blur-background: the radius %1 is beyond the picture's longer side; "
                             "%2 used")
                  .arg(radius)
                  .arg(side));
    return side;
}

const Registration background_steps({
    StepDefinition{QStringLiteral("remove-background"), QString(),
                   QStringLiteral("make the background transparent"), REMOVE_BACKGROUND.failure(),
                   [](const QString&) -> StepAction {
                       return [](const QImage& image) {
                           return cut_out(segmenter(), image, &interrupt_cancellation());
                       };
                   }},
    StepDefinition{QStringLiteral("replace-background"), QStringLiteral("FILE"),
                   QStringLiteral("put the subject on the picture FILE, stretched to fit"),
                   REPLACE_BACKGROUND.failure(),
                   [](const QString& value) -> StepAction {
                       if (value.isEmpty()) {
                           throw UsageError("replace-background needs a file name");
                       }
                       // Read before the cut-out, so a bad file is reported at once and by
                       // name; read once for all the images the step is applied to.
                       auto background = std::make_shared<QImage>();
                       return [value, background](const QImage& image) {
                           if (background->isNull()) {
                               *background = load_background_picture(value);
                           }
                           return background_replaced(segmenter(), image, *background,
                                                      &interrupt_cancellation());
                       };
                   }},
    StepDefinition{QStringLiteral("background-color"), QStringLiteral("#RRGGBB"),
                   QStringLiteral("put the subject on a solid colour"), COLOR_BACKGROUND.failure(),
                   [](const QString& value) -> StepAction {
                       const QColor color = parse_color(value);
                       return [color](const QImage& image) {
                           return background_colored(segmenter(), image, color,
                                                     &interrupt_cancellation());
                       };
                   }},
    StepDefinition{
        QStringLiteral("blur-background"), QStringLiteral("RADIUS"),
        QStringLiteral("blur the background with a Gaussian of RADIUS pixels (at most the "
                       "picture's longer side)"),
        BLUR_BACKGROUND.failure(),
        [](const QString& value) -> StepAction {
            const int radius = parse_radius(value);
            return [radius](const QImage& image) {
                return background_blurred(segmenter(), image, radius_within(image, radius),
                                          &interrupt_cancellation());
            };
        }},
});

}  // namespace

void use_background_segmenter(std::shared_ptr<ForegroundSegmenter> segmenter) {
    substitute_segmenter() = std::move(segmenter);
}

}  // namespace vexlora::batch
