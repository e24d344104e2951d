#include "imaging/codecs/decode.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>
#include <QPixelFormat>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/huge_pages.h"
#include "imaging/codecs/content_format.h"
#include "imaging/codecs/decoded_size.h"
#include "imaging/codecs/heif.h"
#include "imaging/codecs/icon_entries.h"
#include "imaging/codecs/jpeg_turbo.h"
#include "imaging/codecs/jxl.h"
#include "imaging/codecs/quiet_decoding.h"
#include "imaging/codecs/srgb_conversion.h"
#include "imaging/codecs/tiff_header.h"
#include "imaging/codecs/truncation.h"
#include "imaging/orientation.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Pictures are read whole into memory (the truncation checks need all of it); larger files
// are refused before reading.
constexpr qint64 FILE_LIMIT_BYTES = ALLOCATION_LIMIT_BYTES;

// Enough of the start of a file to tell a markup document or compressed data.
constexpr qint64 SNIFFED_BYTES = 4096;

const char* const NOT_A_PICTURE = "The file is not a picture in a format this editor can read.";
const char* const NOT_RASTER =
    "SVG drawings are not a supported format: this editor opens raster pictures such as "
    "photographs.";
const char* const COMPRESSED =
    "The file holds gzip-compressed data (an SVGZ drawing or an archive such as .tar.gz), which "
    "is not a supported format.";

bool is_vector_format(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

// Why the content is refused before any reader sees it, if it is: vector drawings are never
// opened (an SVG can name other files, even a FIFO, that its renderer would read), and gzip
// data is either a compressed drawing or an archive. No raster format starts with markup.
std::optional<const char*> refusal_by_content(const QByteArray& head) {
    if (head.startsWith("\x1f\x8b")) {
        return COMPRESSED;
    }
    const QByteArray text = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    // The markers within which the SVG reader claims data as its own.
    const QByteArray start = text.left(16);
    if (text.trimmed().startsWith('<') || start.contains("<?xml") || start.contains("<svg") ||
        start.contains("<!--") || start.contains("<!DOCTYPE")) {
        return text.toLower().contains("<svg") ? NOT_RASTER : NOT_A_PICTURE;
    }
    return std::nullopt;
}

// The reader's format when it is set ("png"), upper-cased for messages; "picture" otherwise.
QString format_name(const QByteArray& format) {
    return format.isEmpty() ? QStringLiteral("picture") : QString::fromLatin1(format.toUpper());
}

// A GIF is decoded onto its whole logical screen, whatever the size of its first frame.
void check_gif_screen(const QByteArray& data) {
    if (data.size() >= 10) {
        const auto byte = [&](int at) { return qint64(static_cast<uchar>(data[at])); };
        check_allocation_limit(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8);
    }
}

// Qt's JPEG and PNG readers decode into the image they are given when it has the size and
// format they make, so a large picture's pixels can be on huge pages from the first write.
// Other readers may take a given image for an earlier frame to draw over: they get none.
QImage decode_target(const QByteArray& format, const QSize& size, QImage::Format announced) {
    if ((format != "jpeg" && format != "png") || !size.isValid() ||
        announced == QImage::Format_Invalid) {
        return {};
    }
    QImage target(size, announced);
    advise_huge_pages(target.bits(), target.sizeInBytes());
    return target;
}

QImage read_decoded(QImageReader& reader, const QByteArray& format, const QSize& size,
                    QImage::Format announced) {
    try {
        QImage image = decode_target(format, size, announced);
        if (!reader.read(&image)) {
            return {};
        }
        return image;
    } catch (const std::bad_alloc&) {
        throw PictureMemoryError(size.width(), size.height());
    }
}

// Qt's TIFF reader takes floating-point samples only in RGB pictures, and integer samples of at
// most 16 bits: a file with others is sound, and calling it damaged would be wrong. A pixel
// format the reader announces in floating point is one it reads, so a failure then is damage.
std::optional<QString> unsupported_samples(const QByteArray& data, const QByteArray& format,
                                           QImage::Format announced) {
    if (format != "tiff" ||
        QImage::toPixelFormat(announced).typeInterpretation() == QPixelFormat::FloatingPoint) {
        return std::nullopt;
    }
    const std::optional<TiffPixelLayout> layout = tiff_pixel_layout(data);
    if (!layout) {
        return std::nullopt;
    }
    const bool floating = layout->sample_format == TIFF_SAMPLE_FLOAT;
    const bool wide_integer = (layout->sample_format == TIFF_SAMPLE_UNSIGNED ||
                               layout->sample_format == TIFF_SAMPLE_SIGNED) &&
                              layout->bits_per_sample > 16;
    if (!floating && !wide_integer) {
        return std::nullopt;
    }
    return QStringLiteral("The TIFF uses %1-bit %2 samples, which this editor does not open.")
        .arg(layout->bits_per_sample)
        .arg(floating ? QStringLiteral("floating-point") : QStringLiteral("integer"));
}

[[noreturn]] void throw_read_failure(const QImageReader& reader, const QuietDecoding& quiet,
                                     const QSize& size, const QByteArray& format,
                                     const std::optional<QString>& unsupported) {
    if (quiet.allocation_refused()) {
        const QString picture =
            size.isValid()
                ? QStringLiteral("A picture of %1 × %2 pixels").arg(size.width()).arg(size.height())
                : QStringLiteral("The picture");
        throw std::length_error(QStringLiteral("%1 takes more than the %2 MB this editor can "
                                               "hold to decode.")
                                    .arg(picture)
                                    .arg(ALLOCATION_LIMIT_MB)
                                    .toStdString());
    }
    if (unsupported) {
        throw std::runtime_error(unsupported->toStdString());
    }
    switch (reader.error()) {
        case QImageReader::DeviceError:
            throw std::runtime_error(reader.errorString().toStdString());
        case QImageReader::UnsupportedFormatError:
            throw std::runtime_error(NOT_A_PICTURE);
        default:
            throw std::runtime_error(QStringLiteral("The %1 data cannot be decoded: the file is "
                                                    "truncated or damaged.")
                                         .arg(format_name(format))
                                         .toStdString());
    }
}

// Detects the format by content; throws when the content is not a raster picture we read.
QByteArray detect_format(QImageReader& reader, const QByteArray& head) {
    if (const auto refusal = refusal_by_content(head)) {
        throw std::runtime_error(*refusal);
    }
    decide_format_from_content(reader, head);
    if (!reader.canRead()) {
        throw std::runtime_error(NOT_A_PICTURE);
    }
    const QByteArray format = reader.format();
    if (is_vector_format(format)) {
        throw std::runtime_error(NOT_RASTER);
    }
    return format;
}

// The pixel format the reader announces. Qt's JPEG reader can answer a damaged header with an
// uninitialised value: one outside the enumeration counts as none announced.
QImage::Format announced_format(QImageReader& reader) {
    const int raw = static_cast<int>(reader.imageFormat());
    return raw > QImage::Format_Invalid && raw < QImage::NImageFormats ? QImage::Format(raw)
                                                                       : QImage::Format_Invalid;
}

QImage read_first_frame(QImageReader& reader, const QByteArray& data, QByteArray& format) {
    QImageReader::setAllocationLimit(ALLOCATION_LIMIT_MB);
    const QuietDecoding quiet;
    format = detect_format(reader, data.left(SNIFFED_BYTES));
    const int icon = largest_icon_entry(data);
    if (icon > 0) {
        reader.jumpToImage(icon);
    }
    const QSize size = reader.size();
    if (size.isValid()) {
        check_allocation_limit(size.width(), size.height());
    }
    const QImage::Format announced = announced_format(reader);
    check_decoded_size(size, announced);
    if (format == "gif") {
        check_gif_screen(data);
    }
    if (is_truncated(data, format)) {
        throw std::runtime_error(QStringLiteral("The %1 data is incomplete (the file is "
                                                "truncated or damaged).")
                                     .arg(format_name(format))
                                     .toStdString());
    }
    std::optional<QImage> direct = format == "jpeg" ? decode_jpeg_directly(data) : std::nullopt;
    QImage image = direct ? std::move(*direct) : read_decoded(reader, format, size, announced);
    if (image.isNull()) {
        throw_read_failure(reader, quiet, size, format,
                           unsupported_samples(data, format, announced));
    }
    const bool profiled = has_fitting_profile(image, data, format);
    return to_working_image(converted_to_srgb(std::move(image), profiled));
}

// Checked before opening: opening a FIFO blocks until a writer comes, and a device such as
// /dev/zero never ends.
void check_is_regular_file(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        throw std::runtime_error(
            QStringLiteral("%1 is a folder, not a picture.").arg(path).toStdString());
    }
    if (info.exists() && !info.isFile()) {
        throw std::runtime_error(
            QStringLiteral("%1 is not a regular file (a device, pipe or socket), so it cannot "
                           "be read as a picture.")
                .arg(path)
                .toStdString());
    }
}

[[noreturn]] void throw_too_large_file(const QString& path) {
    throw std::runtime_error(QStringLiteral("%1 is larger than the %2 MB this editor reads.")
                                 .arg(path)
                                 .arg(ALLOCATION_LIMIT_MB)
                                 .toStdString());
}

}  // namespace

QImage decode_image_file(const QString& path) {
    return decode_picture_file(path).pixels();
}

Picture decode_picture_file(const QString& path) {
    check_is_regular_file(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    if (file.size() > FILE_LIMIT_BYTES) {
        throw_too_large_file(path);
    }
    // The whole file in memory, in one read of a bounded size (read() reserves what it is
    // asked for); the byte beyond the size tells a file that grew past the limit meanwhile.
    const QByteArray bytes = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    if (bytes.size() > FILE_LIMIT_BYTES) {
        throw_too_large_file(path);
    }
    return decode_picture_bytes(bytes);
}

namespace {

// The working image and the name of the format it was decoded from.
QImage decoded_pixels(const QByteArray& bytes, QByteArray& format) {
    if (bytes.isEmpty()) {
        throw std::runtime_error("The file is empty.");
    }
    // Formats Qt has no reader for go to their libraries' own decoders.
    const QByteArray head = bytes.left(SNIFFED_BYTES);
    if (is_heif_content(head)) {
        format = QByteArrayLiteral("heif");
        const QuietDecoding quiet;
        const SilencedStandardError silenced;
        return decode_heif(bytes);
    }
    if (is_jxl_content(head)) {
        format = QByteArrayLiteral("jxl");
        const QuietDecoding quiet;
        const SilencedStandardError silenced;
        return decode_jxl(bytes);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);  // pixels stay in their stored orientation
    return read_first_frame(reader, bytes, format);
}

// HEIF and JPEG XL carry their orientation in the container or the codestream, which their
// decoders apply: an EXIF tag inside them is not applied. exiv2 never reads those containers (it
// would take a HEIF for a QuickTime video): their libraries hand over the EXIF and XMP blocks.
SourceFacts source_facts(const QByteArray& bytes, QByteArray format) {
    if (format == "heif") {
        return SourceFacts{ORIENTATION_UPRIGHT, read_heif_metadata(bytes), std::move(format)};
    }
    if (format == "jxl") {
        return SourceFacts{ORIENTATION_UPRIGHT, read_jxl_metadata(bytes), std::move(format)};
    }
    PhotoMetadata metadata = read_photo_metadata(bytes);
    const int orientation = orientation_tag_in(metadata);
    return SourceFacts{orientation, std::move(metadata), std::move(format)};
}

}  // namespace

QImage decode_image_bytes(const QByteArray& bytes) {
    QByteArray format;
    return decoded_pixels(bytes, format);
}

// The facts are read once the picture has decoded, so only accepted content reaches their
// readers.
Picture decode_picture_bytes(const QByteArray& bytes) {
    QByteArray format;
    QImage pixels = decoded_pixels(bytes, format);
    return Picture(std::move(pixels), source_facts(bytes, std::move(format)));
}

bool is_picture_content(QIODevice& device) {
    const QByteArray head = device.peek(SNIFFED_BYTES);
    if (is_heif_content(head) || is_jxl_content(head)) {
        return true;
    }
    const QuietDecoding quiet;
    QImageReader reader(&device);
    try {
        detect_format(reader, head);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

QImage working_image_of_picture(QImage picture) {
    if (picture.isNull()) {
        throw std::runtime_error("The picture is empty.");
    }
    check_allocation_limit(picture.width(), picture.height());
    const bool profiled = picture.colorSpace().isValid();
    return to_working_image(converted_to_srgb(std::move(picture), profiled));
}

}  // namespace vexlora
