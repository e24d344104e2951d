// The output formats: the editor's picture formats (imaging/codecs/file_formats.h), the same
// bytes as "Save Edited Image" (png, the default) and "Export Image", and "Generate Icon (.ico)"
// (ico with --icon-size).
#include <QStringList>

#include "batch/documentation.h"
#include "batch/registry.h"
#include "imaging/codecs/file_formats.h"
#include "tools/export.h"

namespace vexlora::batch {
namespace {

// Quality 0 means none was asked, so any nonzero quality is refused.
void refuse_quality(const OutputOptions& options) {
    if (options.quality != 0) {
        throw UsageError(QStringLiteral("--quality is only for --format %1")
                             .arg(quality_format_names().join(QStringLiteral(" or ")))
                             .toStdString());
    }
}

QByteArray encode_with(const FileFormat& format, const QImage& image,
                       const OutputOptions& options) {
    // A quality of 0 takes the format's plain encoder and any other value takes its quality
    // encoder; the check in output_format_of refuses a quality where the format has none.
    return options.quality != 0 ? format.encode_at_quality(image, options.quality)
                                : format.encode(image);
}

OutputFormat output_format_of(const FileFormat& format) {
    // The lambdas capture `format` by reference, so each entry of file_formats() must outlive the
    // registered OutputFormat.
    return OutputFormat{format.lower_name(), format.other_names(),
                        [&format](const QImage& image, const OutputOptions& options) {
                            return encode_with(format, image, options);
                        },
                        [&format](const OutputOptions& options) {
                            // Every file format refuses --icon-size; --quality is refused only
                            // where encode_at_quality is null.
                            if (options.icon_size != 0) {
                                throw UsageError("--icon-size is only for --format ico");
                            }
                            if (format.encode_at_quality == nullptr) {
                                refuse_quality(options);
                            }
                        }};
}

bool register_file_formats() {
    for (const FileFormat& format : file_formats()) {
        // The Registration is a temporary destroyed at the end of the statement; only its
        // construction is used.
        Registration{output_format_of(format)};
    }
    return true;
}

void check_icon_options(const OutputOptions& options) {
    refuse_quality(options);
    // For example, ico without --icon-size leaves icon_size at 0 and gets this message.
    if (options.icon_size == 0) {
        throw UsageError(QStringLiteral("--format ico needs --icon-size N (%1)")
                             .arg(listed_icon_sizes(QStringLiteral(" or ")))
                             .toStdString());
    }
    // A nonzero size must also be one of the listed sizes; any other value is refused with the
    // full list.
    if (!is_listed_icon_size(options.icon_size)) {
        throw UsageError(QStringLiteral("--icon-size %1 is not one of %2")
                             .arg(options.icon_size)
                             .arg(listed_icon_sizes(QStringLiteral(", ")))
                             .toStdString());
    }
}

QByteArray icon_output(const QImage& image, const OutputOptions& options) {
    return icon_bytes(image, options.icon_size);
}

// A namespace-scope initializer runs during static initialization, before main; the bool exists
// only to force the call.
const bool file_formats_registered = register_file_formats();
// ico has no other names, and its check demands an icon size and refuses a quality.
const Registration ico_format(OutputFormat{
    QStringLiteral("ico"), {}, icon_output, check_icon_options});

}  // namespace
}  // namespace vexlora::batch
