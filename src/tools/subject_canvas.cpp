#include "tools/subject_canvas.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "imaging/alpha_mask.h"
#include "imaging/composite_over.h"
#include "imaging/gaussian_blur.h"
#include "imaging/resample.h"
#include "imaging/working_image.h"
#include "tools/background.h"
#include "tools/resize.h"

namespace vexlora {
namespace {

// The shadow: the subject's alpha squashed to a thin band centred on its lowest row, blurred,
// black at low opacity, so the subject seems to stand on the canvas.
constexpr double SHADOW_HEIGHT_SHARE = 0.12;
constexpr double SHADOW_BLUR_SHARE = 0.04;  // of the subject's shorter side
constexpr double SHADOW_OPACITY = 0.35;
// How many deviations beyond the band the blurred shadow is kept: a band blurred by a Gaussian
// is below half a level of 255 four deviations away; six leave room for the filter's own error.
constexpr double SHADOW_BLUR_REACH = 6;

QImage transparent_image(QSize size) {
    QImage image = allocate_working_image(size.width(), size.height());
    image.fill(Qt::transparent);
    return image;
}

// `piece` copied into `layer` with its top-left corner at `at`, cut to the layer's edges.
void place(QImage& layer, const QImage& piece, QPoint at) {
    const QRect target = QRect(at, piece.size()).intersected(layer.rect());
    for (int y = target.top(); y <= target.bottom(); ++y) {
        std::memcpy(layer.scanLine(y) + 4 * target.left(),
                    piece.constScanLine(y - at.y()) + 4 * (target.left() - at.x()),
                    std::size_t(4) * std::size_t(target.width()));
    }
}

// The shadow's piece of the canvas and where it lies: the blur reaches only a few deviations
// beyond the band (its tail rounds to nothing further out), so the rest of the canvas is never
// made, which kept four canvases' worth of pixels at once.
struct ShadowPiece {
    QImage pixels;
    QPoint at;
};

ShadowPiece shadow_piece(const QImage& scaled, QRect placed, QSize canvas) {
    const int band = std::max(1, int(std::lround(placed.height() * SHADOW_HEIGHT_SHARE)));
    QImage squashed = scaled.width() == placed.width() && scaled.height() == band
                          ? scaled
                          : resize_lanczos(scaled, placed.width(), band);
    for (int y = 0; y < squashed.height(); ++y) {
        uchar* row = squashed.scanLine(y);
        for (int x = 0; x < squashed.width(); ++x) {
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0;
        }
    }
    const double sigma =
        std::max(1.0, std::min(placed.width(), placed.height()) * SHADOW_BLUR_SHARE);
    const int reach = int(std::ceil(SHADOW_BLUR_REACH * sigma)) + 2;
    const QRect band_rect(QPoint(placed.left(), placed.bottom() + 1 - band / 2 - band % 2),
                          squashed.size());
    const QRect piece =
        band_rect.adjusted(-reach, -reach, reach, reach).intersected(QRect(QPoint(0, 0), canvas));
    QImage layer = transparent_image(piece.size());
    place(layer, squashed, band_rect.topLeft() - piece.topLeft());
    layer = gaussian_blur(layer, sigma);
    for (int y = 0; y < layer.height(); ++y) {
        uchar* row = layer.scanLine(y);
        for (int x = 0; x < layer.width(); ++x) {
            row[4 * x + 3] = uchar(std::lround(row[4 * x + 3] * SHADOW_OPACITY));
        }
    }
    return ShadowPiece{layer, piece.topLeft()};
}

ToolRun on_canvas(const ToolDeclaration&, const ParameterValues& values) {
    const CanvasLayout layout = std::get<CanvasLayout>(values.at(0));
    return [layout](const Picture& picture, const ToolContext& context) {
        return subject_on_canvas(subject_of(picture.pixels(), context), layout);
    };
}

ToolRun masked(const ToolDeclaration&, const ParameterValues&) {
    return [](const Picture& picture, const ToolContext& context) {
        return alpha_as_grey(subject_of(picture.pixels(), context));
    };
}

constexpr ParameterDeclaration canvas_layout() {
    ParameterDeclaration layout{"canvas", "WxH[,FILL[,COLOUR]]", ParameterKind::Canvas, 0.05, 1,
                                0.85};
    return layout;
}
constexpr ParameterDeclaration CANVAS[] = {canvas_layout()};

}  // namespace

constexpr ToolDeclaration SUBJECT_CANVAS{
    "subject-canvas",
    "Subject on Canvas…",
    "Placing subject on canvas",
    "Subject on canvas failed",
    "bg_color.png",
    CANVAS,
    [](const ToolDeclaration& tool) {
        const ParameterDeclaration& layout = tool.parameters[0];
        return QStringLiteral(
                   "centre the subject on a W x H canvas, its box filling FILL of it (from %1 "
                   "to %2, default %3), on COLOUR (#RRGGBB or transparent, default #FFFFFF); an "
                   "opaque picture is cut out first")
            .arg(layout.minimum)
            .arg(layout.maximum)
            .arg(layout.default_value);
    },
    on_canvas,
    true,
    CHANGES_TRANSPARENCY,
};
constexpr ToolDeclaration SUBJECT_MASK{
    "mask",
    "",
    "Making mask",
    "Mask failed",
    nullptr,
    {},
    [](const ToolDeclaration&) {
        return QStringLiteral(
            "the subject's alpha as an opaque grey picture: white subject, black background; an "
            "opaque picture is cut out first");
    },
    masked,
    true,
    CHANGES_TRANSPARENCY,
};

const char* const SQUARE_CANVAS_ITEM = "Square 2000 × 2000";

QStringList canvas_size_items() {
    return QStringList{QString::fromUtf8(SQUARE_CANVAS_ITEM)} + preset_names();
}

std::optional<QSize> canvas_size_of(const QString& item_text) {
    if (item_text == QString::fromUtf8(SQUARE_CANVAS_ITEM)) {
        return QSize(2000, 2000);
    }
    return preset_size(item_text);
}

QImage subject_of(const QImage& image, const ToolContext& context) {
    QImage rgba = to_working_image(image);
    if (has_transparency(rgba)) {
        return rgba;
    }
    return cut_out(context.segmentation(), rgba, context.cancel);
}

QImage subject_on_canvas(const QImage& subject, const CanvasLayout& layout) {
    const QSize canvas = allocatable_size(layout.size);
    const QImage rgba = to_working_image(subject);
    const QRect box = subject_bounds(rgba);
    if (box.isEmpty()) {
        throw std::runtime_error("The picture has no subject: every pixel is transparent.");
    }
    const double scale = std::min(layout.fill * canvas.width() / box.width(),
                                  layout.fill * canvas.height() / box.height());
    const QSize fitted(std::clamp(int(std::lround(box.width() * scale)), 1, canvas.width()),
                       std::clamp(int(std::lround(box.height() * scale)), 1, canvas.height()));
    const QImage trimmed = rgba.copy(box);
    const QImage scaled =
        fitted == box.size() ? trimmed : resize_lanczos(trimmed, fitted.width(), fitted.height());
    const QRect placed(
        QPoint((canvas.width() - fitted.width()) / 2, (canvas.height() - fitted.height()) / 2),
        fitted);

    // One canvas: the background, the shadow over it, then the subject, each in its own piece.
    QImage result = allocate_working_image(canvas.width(), canvas.height());
    if (layout.background) {
        const QColor& colour = *layout.background;
        result.fill(QColor(colour.red(), colour.green(), colour.blue(), 255));
    } else {
        result.fill(Qt::transparent);
    }
    if (!layout.background && !layout.shadow) {
        place(result, scaled, placed.topLeft());
        return result;
    }
    if (layout.shadow) {
        const ShadowPiece shadow = shadow_piece(scaled, placed, canvas);
        composite_over_at(result, shadow.pixels, shadow.at);
    }
    composite_over_at(result, scaled, placed.topLeft());
    return result;
}

}  // namespace vexlora
