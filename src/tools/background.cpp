/*
 * Background tools: each ToolDeclaration names its parameters and a binder (removed, replaced,
 * coloured, blurred) that turns parsed values into a ToolRun lambda. Every lambda takes the
 * segmenter from its ToolContext and calls one of the free functions below, which all cut the
 * subject out through cut_out or cut_out_in_box. Those convert the picture to the working image
 * and reject a segmenter result that is null or of another size, so the compositing steps can rely
 * on the foreground matching the picture.
 */
#include "tools/background.h"

#include <QDir>
#include <memory>
#include <stdexcept>

#include "imaging/codecs/decode.h"
#include "imaging/composite_over.h"
#include "imaging/gaussian_blur.h"
#include "imaging/resample.h"
#include "imaging/working_image.h"
#include "segmentation/segmenter.h"

namespace vexlora {
namespace {

// Resampled to exactly the target size, ignoring aspect ratio: an 800 × 600 background under a
// 1000 × 1000 foreground is stretched to 1000 × 1000.
QImage stretched_to(const QImage& picture, const QSize& size) {
    if (picture.size() == size) {
        return picture;  // Lanczos at scale 1 samples every pixel at its own place
    }
    return resize_lanczos(picture, size.width(), size.height());
}

// The checked result of the component: the picture's size.
QImage checked_cut_out(const QImage& returned, const QImage& rgba) {
    // Checked before conversion, so a null result gets its own message instead of a size mismatch.
    if (returned.isNull()) {
        throw std::runtime_error("The segmentation component returned no picture.");
    }
    const QImage foreground = to_working_image(returned);
    // Compared with the converted input, so the caller's foreground always has the picture's width
    // and height.
    if (foreground.size() != rgba.size()) {
        throw std::runtime_error(QStringLiteral("The segmentation result is %1 × %2 pixels, not "
                                                "the picture's %3 × %4.")
                                     .arg(foreground.width())
                                     .arg(foreground.height())
                                     .arg(rgba.width())
                                     .arg(rgba.height())
                                     .toStdString());
    }
    return foreground;
}

// Without a value the automatic cut-out; with the subject's box, the cut-out inside it.
ToolRun removed(const ToolDeclaration&, const ParameterValues& values) {
    // No values means the optional box of REMOVE_BACKGROUND was left out; SELECT_SUBJECT declares
    // its box as required.
    if (values.empty()) {
        return [](const Picture& picture, const ToolContext& context) {
            return cut_out(context.segmentation(), picture.pixels(), context.cancel);
        };
    }
    // The box is copied into the lambda, so the bound run does not depend on the parameter list
    // living on.
    const PixelRectangle box = std::get<PixelRectangle>(values.at(0));
    return [box](const Picture& picture, const ToolContext& context) {
        return cut_out_in_box(context.segmentation(), picture.pixels(), box, context.cancel);
    };
}

// The picture is read before the first cut-out, so a bad file is reported at once and by name,
// and once for every picture the bound computation is given.
ToolRun replaced(const ToolDeclaration&, const ParameterValues& values) {
    const QString path = std::get<QString>(values.at(0));
    // Shared so that every copy of the lambda reuses one decoded picture.
    auto background = std::make_shared<QImage>();
    return [path, background](const Picture& picture, const ToolContext& context) {
        // Decoded on the first run before any cut-out is made, then reused for later pictures; a
        // decode that throws leaves the picture null, so the next run tries again.
        if (background->isNull()) {
            *background = load_background_picture(path);
        }
        return background_replaced(context.segmentation(), picture.pixels(), *background,
                                   context.cancel);
    };
}

ToolRun coloured(const ToolDeclaration&, const ParameterValues& values) {
    const QColor color = std::get<QColor>(values.at(0));
    return [color](const Picture& picture, const ToolContext& context) {
        return background_colored(context.segmentation(), picture.pixels(), color, context.cancel);
    };
}

ToolRun blurred(const ToolDeclaration&, const ParameterValues& values) {
    const int radius = std::get<int>(values.at(0));
    return [radius](const Picture& picture, const ToolContext& context) {
        return background_blurred(context.segmentation(), picture.pixels(), radius, context.cancel);
    };
}

constexpr ParameterDeclaration PICTURE_FILE[] = {{"picture", "FILE", ParameterKind::PictureFile}};
constexpr ParameterDeclaration COLOUR[] = {{"colour", "#RRGGBB", ParameterKind::Colour}};

// A constexpr function so the flag can be set while RADIUS is still a compile-time constant.
constexpr ParameterDeclaration blur_radius() {
    ParameterDeclaration radius{"radius", "RADIUS", ParameterKind::Pixels, 0};
    radius.at_most_picture_side = true;
    return radius;
}
constexpr ParameterDeclaration RADIUS[] = {blur_radius()};

// One builder for both box parameters; only the optional flag tells REMOVE_BACKGROUND's from
// SELECT_SUBJECT's.
constexpr ParameterDeclaration subject_box(bool optional) {
    ParameterDeclaration box{"box", "X,Y,W,H", ParameterKind::Box};
    box.optional = optional;
    return box;
}
constexpr ParameterDeclaration OPTIONAL_BOX[] = {subject_box(true)};
constexpr ParameterDeclaration BOX[] = {subject_box(false)};

}  // namespace

constexpr ToolDeclaration REMOVE_BACKGROUND{
    "remove-background",
    "Remove Background",
    "Removing background",
    "Background removal failed",
    "bg_remover.png",
    OPTIONAL_BOX,
    [](const ToolDeclaration& tool) {
        return QStringLiteral(
                   "make the background transparent; with %1 (the subject's box in pixels from "
                   "the top-left corner) everything outside the box is background")
            .arg(tool.value_syntax());
    },
    removed,
    true,
    CHANGES_TRANSPARENCY,
};
// Shares removed with REMOVE_BACKGROUND, but its box is required, so it always takes the box
// branch.
constexpr ToolDeclaration SELECT_SUBJECT{
    "",
    "Select Subject",
    "Removing background",
    "Background removal failed",
    "bg_remover.png",
    BOX,
    button_help,
    removed,
    true,
    CHANGES_TRANSPARENCY,
};
constexpr ToolDeclaration REPLACE_BACKGROUND{
    "replace-background",
    "Replace Background Image",
    "Replacing background",
    "Replace background failed",
    "bg_replace.png",
    PICTURE_FILE,
    [](const ToolDeclaration& tool) {
        return QStringLiteral("put the subject on the picture %1, stretched to fit")
            .arg(tool.value_syntax());
    },
    replaced,
    true,
    CHANGES_TRANSPARENCY,
};
constexpr ToolDeclaration COLOR_BACKGROUND{
    "background-color",
    "Change Background with Color",
    "Changing background color",
    "Change background color failed",
    "bg_color.png",
    COLOUR,
    [](const ToolDeclaration&) { return QStringLiteral("put the subject on a solid colour"); },
    coloured,
    true,
    CHANGES_TRANSPARENCY,
};
constexpr ToolDeclaration BLUR_BACKGROUND{
    "blur-background",
    "Blur Background",
    "Blurring background",
    "Blur background failed",
    "bg_blur.png",
    RADIUS,
    [](const ToolDeclaration& tool) {
        return QStringLiteral(
                   "blur the background with a Gaussian of %1 pixels (at most the "
                   "picture's longer side)")
            .arg(tool.value_syntax());
    },
    blurred,
    true,
};

// The segmenter receives the converted picture, and its result is checked against that same
// picture.
QImage cut_out(ForegroundSegmenter& segmenter, const QImage& image, Cancellation* cancel) {
    const QImage rgba = to_working_image(image);
    return checked_cut_out(segmenter.cut_out_foreground(rgba, cancel), rgba);
}

QImage cut_out_in_box(ForegroundSegmenter& segmenter, const QImage& image,
                      const PixelRectangle& box, Cancellation* cancel) {
    const QImage rgba = to_working_image(image);
    // Rejected before the segmenter runs, with both the box and the picture's size in the message.
    if (!fits_within(box, rgba.width(), rgba.height())) {
        throw std::invalid_argument(QStringLiteral("The subject's box %1,%2,%3,%4 is not within "
                                                   "the picture, which is %5 × %6 pixels.")
                                        .arg(box.left)
                                        .arg(box.top)
                                        .arg(box.width)
                                        .arg(box.height)
                                        .arg(rgba.width())
                                        .arg(rgba.height())
                                        .toStdString());
    }
    const QRect rect(int(box.left), int(box.top), int(box.width), int(box.height));
    return checked_cut_out(segmenter.cut_out_in_box(rgba, rect, cancel), rgba);
}

QImage load_background_picture(const QString& path) {
    // Any decoding error is rethrown with the file's path in front of the original description.
    try {
        return decode_image_file(path);
    } catch (const std::exception& error) {
        throw std::runtime_error(
            QStringLiteral("Cannot use %1 as the background: %2")
                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what()))
                .toStdString());
    }
}

QImage background_replaced(ForegroundSegmenter& segmenter, const QImage& image,
                           const QImage& background, Cancellation* cancel) {
    // The foreground has the picture's size, so the background is stretched to fit the picture,
    // not the other way round.
    const QImage foreground = cut_out(segmenter, image, cancel);
    return composite_over(foreground,
                          stretched_to(to_working_image(background), foreground.size()));
}

QImage background_colored(ForegroundSegmenter& segmenter, const QImage& image, const QColor& color,
                          Cancellation* cancel) {
    const QImage foreground = cut_out(segmenter, image, cancel);
    QImage background = allocate_working_image(foreground.width(), foreground.height());
    // Alpha is forced to 255, so the chosen colour's own alpha is ignored and the backdrop is
    // opaque.
    background.fill(QColor(color.red(), color.green(), color.blue(), 255));
    return composite_over(foreground, background);
}

QImage background_blurred(ForegroundSegmenter& segmenter, const QImage& image, int radius,
                          Cancellation* cancel) {
    const QImage foreground = cut_out(segmenter, image, cancel);
    // The original picture is blurred, not the cut-out; a radius of 0 skips the blur and keeps the
    // picture sharp.
    QImage base = to_working_image(image);
    if (radius > 0) {
        base = gaussian_blur(base, radius);
    }
    // The base already has the foreground's size, which the size check guarantees, so stretched_to
    // returns it unchanged.
    return composite_over(foreground, stretched_to(base, foreground.size()));
}

}  // namespace vexlora
