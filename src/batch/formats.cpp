// The output formats: the same bytes as the editor's "Save Edited Image" (png, the default),
// "Export Image" (png, jpeg, bmp) and "Generate Icon (.ico)" (ico with --icon-size).
#include <QStringList>
#include <utility>

#include "batch/documentation.h"
#include "batch/registry.h"
#include "tools/export.h"

namespace vexlora::batch {
namespace {

OutputFormat export_format_for(ExportFormat format, QStringList other_names = {}) {
    return OutputFormat{
        export_format_name(format).toLower(), std::move(other_names),
        [format](const QImage& image, const OutputOptions&) { return export_bytes(image, format); },
        [](const OutputOptions& options) {
            if (options.icon_size != 0) {
                throw UsageError("--icon-size is only for --format ico");
            }
        }};
}

void check_icon_options(const OutputOptions& options) {
    if (options.icon_size == 0) {
        throw UsageError(QStringLiteral("--format ico needs --icon-size N (%1)")
                             .arg(listed_icon_sizes(QStringLiteral(" or ")))
                             .toStdString());
    }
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

const Registration png_format(export_format_for(ExportFormat::Png));
const Registration jpeg_format(export_format_for(ExportFormat::Jpeg, {QStringLiteral("jpg")}));
const Registration bmp_format(export_format_for(ExportFormat::Bmp));
const Registration ico_format(OutputFormat{
    QStringLiteral("ico"), {}, icon_output, check_icon_options});

}  // namespace
}  // namespace vexlora::batch
