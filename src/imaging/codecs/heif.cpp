/*
 * Reads HEIF and AVIF through libheif, which is reached via heif(). Content is recognised by the
 * brands in the ftyp box. declared_heif_size first walks the top-level boxes to find the mdat
 * payloads, then lets libheif parse the file through a reader that returns zeros for those
 * payloads, so only the headers come from the device. decode_heif checks the declared size,
 * decodes the primary image to interleaved RGBA with 8 or 16 bits a sample, and copies it into a
 * QImage. It then adds any alpha image libheif left aside and converts the result to sRGB using
 * the file's ICC profile or nclx description. Library objects are held in unique_ptrs with the
 * matching release deleters.
 */
#include "imaging/codecs/heif.h"

#include <libheif/heif.h>

#include <QColorSpace>
#include <QPointF>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "imaging/codecs/colour_model.h"
#include "imaging/codecs/decoded_size.h"
#include "imaging/codecs/heif_library.h"
#include "imaging/resample.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Brands whose files hold a still HEIF or AVIF picture (image sequences carry one of these too).
constexpr const char* HEIF_BRANDS[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                       "mif1", "msf1", "avif", "avis", "mif2"};
// Brands are compared as four raw bytes, not as C strings, because a brand in the file has no
// terminator.
constexpr qsizetype BRAND_SIZE = 4;

// The auxiliary types that mark an image as another's alpha (HEVC's and MPEG-B's).
constexpr const char* ALPHA_TYPES[] = {"urn:mpeg:hevc:2015:auxid:1",
                                       "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha"};

// Reads four bytes at `at`, most significant first, as box sizes are stored. Every caller here
// checks the length before calling.
quint32 u32be(const QByteArray& data, qsizetype at) {
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData() + at);
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) |
           quint32(bytes[3]);
}

bool is_heif_brand(const char* brand) {
    for (const char* known : HEIF_BRANDS) {
        if (std::memcmp(brand, known, BRAND_SIZE) == 0) {
            return true;
        }
    }
    return false;
}

// The major brand sits at bytes 8..11, right after the ftyp box's size and type.
bool is_avif(const QByteArray& bytes) {
    return bytes.size() >= 12 && (bytes.mid(8, 4) == "avif" || bytes.mid(8, 4) == "avis");
}

// The size decode_heif checks and declared_heif_size reports: the primary's, with 64 bits a
// pixel where its samples are deeper than 8 bits.
DeclaredSize declared_size_of(const heif_image_handle* handle) {
    // Luma and chroma depth can differ, and the larger one decides. A 10-bit picture therefore
    // counts at 64 bits per pixel and an 8-bit one at 32.
    const int bits = std::max(heif().heif_image_handle_get_luma_bits_per_pixel(handle),
                              heif().heif_image_handle_get_chroma_bits_per_pixel(handle));
    return DeclaredSize{QSize(heif().heif_image_handle_get_width(handle),
                              heif().heif_image_handle_get_height(handle)),
                        bits > 8 ? 64 : 32};
}

// The file as libheif reads it to tell the primary image's size: its boxes from the device, but
// the coded pixels (the payloads of the top-level mdat boxes) as zeros, never read, since
// libheif 1.15 reads every box whole.
struct HeaderReading {
    QIODevice& device;
    // The ranges are in file order, as media_payloads finds them.
    std::vector<std::pair<qint64, qint64>> media;  // [from, to) of each mdat payload
};

// The mdat payloads of the file's top-level boxes; nothing for a damaged box header.
std::optional<std::vector<std::pair<qint64, qint64>>> media_payloads(QIODevice& device) {
    std::vector<std::pair<qint64, qint64>> media;
    qint64 at = 0;
    // Each pass reads one box header at `at` and jumps past the whole box. The loop stops exactly
    // at the end of the file, because a box that runs past the end is refused.
    while (at < device.size()) {
        if (!device.seek(at)) {
            return std::nullopt;
        }
        const QByteArray header = device.read(16);
        if (header.size() < 8) {
            return std::nullopt;
        }
        // A size of 1 means a 64-bit size follows the type in bytes 8..15, which makes the header
        // 16 bytes long. A size of 0 means the box runs to the end of the file.
        qint64 size = qint64(u32be(header, 0));
        qint64 header_size = 8;
        if (size == 1) {
            if (header.size() < 16) {
                return std::nullopt;
            }
            size = qint64((quint64(u32be(header, 8)) << 32) | u32be(header, 12));
            header_size = 16;
        } else if (size == 0) {
            size = device.size() - at;  // the last box, to the end of the file
        }
        // A size smaller than its own header would stall the walk or move it backwards, and a size
        // past the end would overshoot; both count as a damaged file. For example, a 100-byte file
        // whose first box claims 200 bytes gives nothing.
        if (size < header_size || size > device.size() - at) {
            return std::nullopt;
        }
        if (header.mid(4, 4) == "mdat") {
            // The range starts after the box header, so the header bytes themselves are still read
            // from the device.
            media.emplace_back(at + header_size, at + size);
        }
        at += size;
    }
    return media;
}

// These four callbacks follow libheif's reader convention: the void pointer is the HeaderReading
// passed to heif_context_read_from_reader, and 0 means success.
int64_t reading_position(void* reading) {
    return static_cast<HeaderReading*>(reading)->device.pos();
}
int reading_read(void* data, size_t size, void* opaque) {
    HeaderReading& reading = *static_cast<HeaderReading*>(opaque);
    const qint64 from = reading.device.pos();
    const qint64 to = from + qint64(size);
    // A request that lies wholly inside one payload is answered with zeros and a seek past it. A
    // request that straddles a payload edge, or touches no payload, is read from the device. For
    // example, with a payload at [1000, 50000), a read of 4000 bytes from 2000 returns zeros and
    // leaves the position at 6000.
    for (const auto& [media_from, media_to] : reading.media) {
        if (from >= media_from && to <= media_to) {
            std::memset(data, 0, size);
            return reading.device.seek(to) ? 0 : 1;
        }
    }
    // A short read, such as one at the end of the file, counts as a failure.
    return reading.device.read(static_cast<char*>(data), qint64(size)) == qint64(size) ? 0 : 1;
}
int reading_seek(int64_t position, void* reading) {
    return static_cast<HeaderReading*>(reading)->device.seek(position) ? 0 : 1;
}
// The device's whole size is already known, so libheif's question of whether the file reaches
// `size` bytes is answered at once.
heif_reader_grow_status reading_size_reached(int64_t size, void* reading) {
    return size <= static_cast<HeaderReading*>(reading)->device.size()
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}
// Version 1 of libheif's reader interface, whose remaining fields are these four callbacks in
// order.
constexpr heif_reader HEADER_READER{1, reading_position, reading_read, reading_seek,
                                    reading_size_reached};

// The colour space an nclx description names. Transfers Qt cannot express (BT.709's camera
// curve, PQ, HLG) are taken as sRGB's, as browsers show such pictures; primaries are taken as
// libheif decodes them from the code.
QColorSpace nclx_colour_space(const heif_color_profile_nclx& nclx) {
    // The curve starts as sRGB's, and only the three transfers listed below change it. The gamma
    // stays 0 unless the curve is a plain gamma.
    QColorSpace::TransferFunction transfer = QColorSpace::TransferFunction::SRgb;
    float gamma = 0.0F;
    switch (nclx.transfer_characteristics) {
        case heif_transfer_characteristic_linear:
            transfer = QColorSpace::TransferFunction::Linear;
            break;
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
            transfer = QColorSpace::TransferFunction::Gamma;
            gamma = 2.2F;
            break;
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
            transfer = QColorSpace::TransferFunction::Gamma;
            gamma = 2.8F;
            break;
        default:
            break;
    }
    // Unspecified primaries are taken as BT.709's, which are the same as sRGB's.
    const bool srgb_primaries = nclx.color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
                                nclx.color_primaries == heif_color_primaries_unspecified;
    if (srgb_primaries) {
        return QColorSpace(QColorSpace::Primaries::SRgb, transfer, gamma);
    }
    // Any other primaries are built from the chromaticities libheif filled into the nclx struct.
    return QColorSpace(QPointF(nclx.color_primary_white_x, nclx.color_primary_white_y),
                       QPointF(nclx.color_primary_red_x, nclx.color_primary_red_y),
                       QPointF(nclx.color_primary_green_x, nclx.color_primary_green_y),
                       QPointF(nclx.color_primary_blue_x, nclx.color_primary_blue_y), transfer,
                       gamma);
}

QColorSpace icc_colour_space(const heif_image_handle* handle) {
    // The array is sized from the library's own count. A handle with no raw profile gives an empty
    // array and therefore no colour space.
    QByteArray profile(qsizetype(heif().heif_image_handle_get_raw_color_profile_size(handle)),
                       '\0');
    if (profile.isEmpty() ||
        heif().heif_image_handle_get_raw_color_profile(handle, profile.data()).code !=
            heif_error_Ok ||
        icc_colour_model(profile) != ColourModel::Rgb) {
        return {};  // a profile for another model is ignored, as for every other format
    }
    return QColorSpace::fromIccProfile(profile);
}

// The colour description the file gives: an ICC profile, else an nclx box, else the one in the
// coded stream (which libheif attaches to the decoded image).
QColorSpace described_colour_space(const heif_image_handle* handle, const heif_image* image) {
    const heif_color_profile_type type = heif().heif_image_handle_get_color_profile_type(handle);
    // Both ICC box types take the ICC path. A profile for another model then yields no colour
    // space, without falling back to nclx.
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        return icc_colour_space(handle);
    }
    heif_color_profile_nclx* raw = nullptr;
    // The handle's nclx box is tried first; only when it fails is the description from the coded
    // stream asked for. `raw` is cleared in between so that no stale pointer is taken over.
    if (heif().heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok) {
        raw = nullptr;
        if (heif().heif_image_get_nclx_color_profile(image, &raw).code != heif_error_Ok) {
            return {};
        }
    }
    // A null pointer after a successful call yields no colour space.
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
    return nclx ? nclx_colour_space(*nclx) : QColorSpace();
}

// The decoded interleaved pixels as a QImage of their own: 8-bit samples as RGBA8888, deeper
// ones widened to the full 16-bit range.
QImage copied_pixels(const heif_image* image, int bits, bool premultiplied) {
    const int width = heif().heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif().heif_image_get_height(image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane =
        heif().heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    // A missing interleaved plane or an empty size is treated as damage, not as an empty picture.
    if (plane == nullptr || width <= 0 || height <= 0) {
        throw std::runtime_error(
            "The HEIF data cannot be decoded: the file is truncated or "
            "damaged.");
    }
    if (bits <= 8) {
        QImage copy(
            width, height,
            premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
        if (copy.isNull()) {
            throw PictureMemoryError(width, height);
        }
        for (int y = 0; y < height; ++y) {
            // Each row starts at a multiple of the source stride, which can exceed width × 4
            // bytes; only the pixel bytes are copied.
            std::memcpy(copy.scanLine(y), plane + qsizetype(y) * stride, size_t(width) * 4);
        }
        return copy;
    }
    QImage copy(width, height,
                premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
    if (copy.isNull()) {
        throw PictureMemoryError(width, height);
    }
    // Samples are clamped to top, then stretched from 0..top to 0..65535 with rounding. At 10 bits
    // top is 1023, so 1023 becomes 65535 and 512 becomes 32800.
    const quint32 top = (quint32(1) << bits) - 1;
    for (int y = 0; y < height; ++y) {
        // The plane holds four 16-bit samples per pixel, requested as little-endian (RRGGBBAA_LE)
        // and read here as quint16.
        const auto* from = reinterpret_cast<const quint16*>(plane + qsizetype(y) * stride);
        auto* to = reinterpret_cast<quint16*>(copy.scanLine(y));
        for (int i = 0; i < width * 4; ++i) {
            const quint32 sample = std::min<quint32>(from[i], top);
            to[i] = quint16((sample * 65535 + top / 2) / top);
        }
    }
    return copy;
}

// The auxiliary image that holds the primary's alpha, when it has one.
std::unique_ptr<heif_image_handle, HandleRelease> alpha_handle_of(
    const heif_image_handle* primary) {
    // The auxiliary images are listed with filter 0, and a negative count gives an empty list.
    const int count = heif().heif_image_handle_get_number_of_auxiliary_images(primary, 0);
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    heif().heif_image_handle_get_list_of_auxiliary_image_IDs(primary, 0, ids.data(), count);
    for (const heif_item_id id : ids) {
        heif_image_handle* raw = nullptr;
        if (heif().heif_image_handle_get_auxiliary_image_handle(primary, id, &raw).code !=
            heif_error_Ok) {
            continue;
        }
        // Each handle is owned at once, so a handle that is not the alpha is released when the
        // loop moves on.
        std::unique_ptr<heif_image_handle, HandleRelease> auxiliary(raw);
        const char* type = nullptr;
        if (heif().heif_image_handle_get_auxiliary_type(auxiliary.get(), &type).code !=
            heif_error_Ok) {
            continue;
        }
        const bool alpha =
            type != nullptr &&
            std::any_of(std::begin(ALPHA_TYPES), std::end(ALPHA_TYPES),
                        [type](const char* known) { return std::strcmp(type, known) == 0; });
        // The type string is freed before the result is used, which is safe because `alpha`
        // already holds the outcome of the comparison.
        heif().heif_image_handle_free_auxiliary_types(auxiliary.get(), &type);
        if (alpha) {
            return auxiliary;
        }
    }
    return nullptr;
}

// The alpha image decoded on its own, as grey samples brought to 8 bits.
QImage decoded_alpha(heif_image_handle* alpha) {
    // The size is checked at 16 bits a pixel before libheif allocates the grey plane.
    check_decoded_size(QSize(heif().heif_image_handle_get_width(alpha),
                             heif().heif_image_handle_get_height(alpha)),
                       16);
    heif_image* raw_image = nullptr;
    check(heif().heif_decode_image(alpha, &raw_image, heif_colorspace_monochrome,
                                   heif_chroma_monochrome, nullptr),
          QStringLiteral("HEIF alpha"));
    const std::unique_ptr<heif_image, ImageRelease> image(raw_image);
    const int width = heif().heif_image_get_width(image.get(), heif_channel_Y);
    const int height = heif().heif_image_get_height(image.get(), heif_channel_Y);
    const int bits = heif().heif_image_get_bits_per_pixel_range(image.get(), heif_channel_Y);
    int stride = 0;
    const uint8_t* plane =
        heif().heif_image_get_plane_readonly(image.get(), heif_channel_Y, &stride);
    // Only depths of 1..16 bits are handled. The loop below reads one byte per sample up to 8 bits
    // and two bytes beyond that.
    if (plane == nullptr || width <= 0 || height <= 0 || bits <= 0 || bits > 16) {
        throw std::runtime_error("The HEIF alpha cannot be decoded: the file is damaged.");
    }
    QImage grey(width, height, QImage::Format_Grayscale8);
    if (grey.isNull()) {
        throw PictureMemoryError(width, height);
    }
    const quint32 top = (quint32(1) << bits) - 1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = plane + qsizetype(y) * stride;
        uchar* to = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Samples deeper than 8 bits are read low byte first.
            const quint32 sample =
                bits <= 8 ? from[x] : quint32(from[2 * x]) | (quint32(from[2 * x + 1]) << 8);
            // Samples are brought to 0..255 with rounding. At 10 bits, 1023 gives 255 and 512
            // gives 128; at 8 bits every value stays as it is.
            to[x] = uchar((std::min(sample, top) * 255 + top / 2) / top);
        }
    }
    return grey;
}

// An alpha image libheif leaves aside (1.15 attaches one only at the primary's size, and the
// picture comes out opaque): the auxiliary handle, else nothing.
std::unique_ptr<heif_image_handle, HandleRelease> separate_alpha_of(
    const heif_image_handle* primary) {
    // If libheif reports an alpha channel, it has already put it into the decoded image, so the
    // auxiliary image is not decoded again.
    if (heif().heif_image_handle_has_alpha_channel(primary) != 0) {
        return nullptr;  // attached by libheif itself
    }
    return alpha_handle_of(primary);
}

// The alpha image decoded on its own and scaled to the picture, into its alpha channel.
void apply_separate_alpha(heif_image_handle* alpha, QImage& pixels) {
    // The grey alpha goes through the working form, which gives 4 bytes a pixel and lets Lanczos
    // resampling match the primary's size when the alpha image is smaller or larger.
    QImage scaled = to_working_image(decoded_alpha(alpha));
    if (scaled.size() != pixels.size()) {
        scaled = resize_lanczos(scaled, pixels.width(), pixels.height());
    }
    // A 64-bit image holds 16-bit samples, so the 8-bit level is multiplied by 257 and 255 becomes
    // 65535.
    const bool deep = pixels.depth() == 64;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* from = scaled.constScanLine(y);
        if (deep) {
            auto* to = reinterpret_cast<quint16*>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                // In both RGBA64 and RGBA8888 the alpha is the fourth sample of each pixel. The
                // first byte of each scaled pixel is taken as the level.
                to[4 * x + 3] = quint16(from[4 * x] * 257);
            }
        } else {
            uchar* to = pixels.scanLine(y);
            for (int x = 0; x < pixels.width(); ++x) {
                to[4 * x + 3] = from[4 * x];
            }
        }
    }
}

}  // namespace

std::optional<DeclaredSize> declared_heif_size(QIODevice& device) {
    try {
        // The box walk runs before libheif starts because the reader needs the payload ranges; the
        // device is then rewound to its start.
        std::optional<std::vector<std::pair<qint64, qint64>>> media = media_payloads(device);
        if (!media || !device.seek(0)) {
            return std::nullopt;
        }
        HeaderReading reading{device, std::move(*media)};
        const std::unique_ptr<heif_context, ContextFree> context(heif().heif_context_alloc());
        if (!context ||
            heif().heif_context_read_from_reader(context.get(), &HEADER_READER, &reading, nullptr)
                    .code != heif_error_Ok) {
            return std::nullopt;
        }
        heif_image_handle* raw_handle = nullptr;
        if (heif().heif_context_get_primary_image_handle(context.get(), &raw_handle).code !=
            heif_error_Ok) {
            return std::nullopt;
        }
        const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
        // The size comes from the handle's header alone, and no pixels are decoded.
        return declared_size_of(handle.get());
    } catch (const std::exception&) {
        return std::nullopt;  // the library cannot be loaded: its decoding will say so
    }
}

bool is_heif_content(const QByteArray& head) {
    // The box size, "ftyp", the major brand and the minor version take 16 bytes, so anything
    // shorter is rejected.
    if (head.size() < 16 || head.mid(4, 4) != "ftyp") {
        return false;
    }
    // The ftyp box's own size bounds the search for compatible brands, cut to the sniffed bytes,
    // so a brand from the next box is never taken. A 24-byte box has compatible brands at offsets
    // 16 and 20.
    const qsizetype box = std::min<qsizetype>(qsizetype(u32be(head, 0)), head.size());
    if (is_heif_brand(head.constData() + 8)) {
        return true;
    }
    // Compatible brands follow the major brand and its version.
    for (qsizetype at = 16; at + BRAND_SIZE <= box; at += BRAND_SIZE) {
        if (is_heif_brand(head.constData() + at)) {
            return true;
        }
    }
    return false;
}

QImage decode_heif(const QByteArray& bytes) {
    // Only the major brand chooses this name, which is passed to heif() and to every check.
    const QString name = is_avif(bytes) ? QStringLiteral("AVIF") : QStringLiteral("HEIF");
    const std::unique_ptr<heif_context, ContextFree> context(heif(name).heif_context_alloc());
    if (!context) {
        throw std::bad_alloc();
    }
    // The context reads from `bytes` without copying, so `bytes` has to outlive the context and
    // every handle and image taken from it. As a parameter, it does.
    check(heif().heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                            size_t(bytes.size()), nullptr),
          name);
    heif_image_handle* raw_handle = nullptr;
    check(heif().heif_context_get_primary_image_handle(context.get(), &raw_handle), name);
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);

    const DeclaredSize declared = declared_size_of(handle.get());
    // The size is checked before decoding, at 64 bits per pixel for deep samples, so an oversized
    // picture is refused before libheif allocates its planes.
    check_decoded_size(declared.size, declared.bits_per_pixel);
    // Deep means samples of 9 to 16 bits, which are decoded as 16-bit little-endian RGBA; all
    // other pictures are decoded as 8-bit RGBA.
    const bool deep = declared.bits_per_pixel > 32;

    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif().heif_decoding_options_alloc());
    const heif_chroma chroma =
        deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA;
    heif_image* raw_image = nullptr;
    check(heif().heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB, chroma,
                                   options.get()),
          name);
    const std::unique_ptr<heif_image, ImageRelease> image(raw_image);

    const std::unique_ptr<heif_image_handle, HandleRelease> separate_alpha =
        separate_alpha_of(handle.get());
    // The image counts as premultiplied only when there is an alpha to go with it, whether libheif
    // attached it or it is applied below.
    const bool premultiplied =
        heif().heif_image_handle_is_premultiplied_alpha(handle.get()) != 0 &&
        (heif().heif_image_handle_has_alpha_channel(handle.get()) != 0 || separate_alpha);
    const int decoded_bits =
        heif().heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
    // For deep pictures the decoded range is clamped to 9..16, which keeps them on the 16-bit copy
    // path with a top between 511 and 65535. Shallow pictures always copy 8-bit rows.
    QImage pixels =
        copied_pixels(image.get(), deep ? std::clamp(decoded_bits, 9, 16) : 8, premultiplied);
    if (separate_alpha) {
        apply_separate_alpha(separate_alpha.get(), pixels);
    }
    // The colour description is read after decoding because its last fallback is the nclx attached
    // to the decoded image.
    return profiled_to_working_image(std::move(pixels),
                                     described_colour_space(handle.get(), image.get()));
}

}  // namespace vexlora
