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
#include <vector>

#include "imaging/codecs/codec_library.h"
#include "imaging/codecs/colour_model.h"
#include "imaging/codecs/decoded_size.h"
#include "imaging/codecs/photo_metadata.h"
#include "imaging/codecs/quiet_decoding.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Brands whose files hold a still HEIF or AVIF picture (image sequences carry one of these too).
constexpr const char* HEIF_BRANDS[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                       "mif1", "msf1", "avif", "avis", "mif2"};
constexpr qsizetype BRAND_SIZE = 4;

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

bool is_avif(const QByteArray& bytes) {
    return bytes.size() >= 12 && (bytes.mid(8, 4) == "avif" || bytes.mid(8, 4) == "avis");
}

// The functions this decoder calls, from the library opened at the first HEIF or AVIF picture.
#define VEXLORA_HEIF_FUNCTIONS(X)                       \
    X(heif_context_alloc)                               \
    X(heif_context_free)                                \
    X(heif_context_get_primary_image_handle)            \
    X(heif_context_read_from_memory_without_copy)       \
    X(heif_decode_image)                                \
    X(heif_decoding_options_alloc)                      \
    X(heif_decoding_options_free)                       \
    X(heif_image_get_bits_per_pixel_range)              \
    X(heif_image_get_height)                            \
    X(heif_image_get_nclx_color_profile)                \
    X(heif_image_get_plane_readonly)                    \
    X(heif_image_get_width)                             \
    X(heif_image_handle_get_chroma_bits_per_pixel)      \
    X(heif_image_handle_get_color_profile_type)         \
    X(heif_image_handle_get_height)                     \
    X(heif_image_handle_get_list_of_metadata_block_IDs) \
    X(heif_image_handle_get_luma_bits_per_pixel)        \
    X(heif_image_handle_get_metadata)                   \
    X(heif_image_handle_get_metadata_content_type)      \
    X(heif_image_handle_get_metadata_size)              \
    X(heif_image_handle_get_number_of_metadata_blocks)  \
    X(heif_image_handle_get_nclx_color_profile)         \
    X(heif_image_handle_get_raw_color_profile)          \
    X(heif_image_handle_get_raw_color_profile_size)     \
    X(heif_image_handle_get_width)                      \
    X(heif_image_handle_has_alpha_channel)              \
    X(heif_image_handle_is_premultiplied_alpha)         \
    X(heif_image_handle_release)                        \
    X(heif_image_release)                               \
    X(heif_nclx_color_profile_free)

constexpr const char* HEIF_LIBRARY = "libheif.so.1";

struct HeifFunctions {
#define VEXLORA_DECLARE(name) decltype(&::name) name = nullptr;
    VEXLORA_HEIF_FUNCTIONS(VEXLORA_DECLARE)
#undef VEXLORA_DECLARE
};

// Loaded once per process; a failure is thrown again at the next picture (and retried).
const HeifFunctions& heif(const QString& format_name = QStringLiteral("HEIF")) {
    static const HeifFunctions functions = [&] {
        void* library = open_codec_library(HEIF_LIBRARY, format_name);
        HeifFunctions loaded;
#define VEXLORA_RESOLVE(name)                          \
    loaded.name = reinterpret_cast<decltype(&::name)>( \
        codec_library_symbol(library, HEIF_LIBRARY, #name, format_name));
        VEXLORA_HEIF_FUNCTIONS(VEXLORA_RESOLVE)
#undef VEXLORA_RESOLVE
        return loaded;
    }();
    return functions;
}

struct ContextFree {
    void operator()(heif_context* context) const { heif().heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif().heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif().heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const {
        heif().heif_decoding_options_free(options);
    }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const {
        heif().heif_nclx_color_profile_free(nclx);
    }
};

[[noreturn]] void throw_failure(const heif_error& error, const QString& name) {
    // libheif's own guard refuses claims far beyond the editor's limit (above a gigapixel)
    // before the sides can be asked for.
    if (error.subcode == heif_suberror_Security_limit_exceeded) {
        throw std::length_error(QStringLiteral("The %1 picture claims more pixels than the %2 MB "
                                               "this editor can hold.")
                                    .arg(name)
                                    .arg(ALLOCATION_LIMIT_MB)
                                    .toStdString());
    }
    switch (error.code) {
        case heif_error_Memory_allocation_error:
            throw std::length_error(QStringLiteral("The %1 picture takes more memory to decode "
                                                   "than this editor can hold.")
                                        .arg(name)
                                        .toStdString());
        case heif_error_Unsupported_feature:
        case heif_error_Unsupported_filetype:
            throw std::runtime_error(QStringLiteral("The %1 file uses a feature this editor does "
                                                    "not open (%2).")
                                         .arg(name, QString::fromUtf8(error.message))
                                         .toStdString());
        default:
            break;
    }
    if (error.subcode == heif_suberror_End_of_data) {
        throw std::runtime_error(QStringLiteral("The %1 data is incomplete (the file is "
                                                "truncated or damaged).")
                                     .arg(name)
                                     .toStdString());
    }
    throw std::runtime_error(QStringLiteral("The %1 data cannot be decoded: the file is "
                                            "truncated or damaged.")
                                 .arg(name)
                                 .toStdString());
}

void check(const heif_error& error, const QString& name) {
    if (error.code != heif_error_Ok) {
        throw_failure(error, name);
    }
}

// The colour space an nclx description names. Transfers Qt cannot express (BT.709's camera
// curve, PQ, HLG) are taken as sRGB's, as browsers show such pictures; primaries are taken as
// libheif decodes them from the code.
QColorSpace nclx_colour_space(const heif_color_profile_nclx& nclx) {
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
    const bool srgb_primaries = nclx.color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
                                nclx.color_primaries == heif_color_primaries_unspecified;
    if (srgb_primaries) {
        return QColorSpace(QColorSpace::Primaries::SRgb, transfer, gamma);
    }
    return QColorSpace(QPointF(nclx.color_primary_white_x, nclx.color_primary_white_y),
                       QPointF(nclx.color_primary_red_x, nclx.color_primary_red_y),
                       QPointF(nclx.color_primary_green_x, nclx.color_primary_green_y),
                       QPointF(nclx.color_primary_blue_x, nclx.color_primary_blue_y), transfer,
                       gamma);
}

QColorSpace icc_colour_space(const heif_image_handle* handle) {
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
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        return icc_colour_space(handle);
    }
    heif_color_profile_nclx* raw = nullptr;
    if (heif().heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok) {
        raw = nullptr;
        if (heif().heif_image_get_nclx_color_profile(image, &raw).code != heif_error_Ok) {
            return {};
        }
    }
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
            std::memcpy(copy.scanLine(y), plane + qsizetype(y) * stride, size_t(width) * 4);
        }
        return copy;
    }
    QImage copy(width, height,
                premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
    if (copy.isNull()) {
        throw PictureMemoryError(width, height);
    }
    const quint32 top = (quint32(1) << bits) - 1;
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const quint16*>(plane + qsizetype(y) * stride);
        auto* to = reinterpret_cast<quint16*>(copy.scanLine(y));
        for (int i = 0; i < width * 4; ++i) {
            const quint32 sample = std::min<quint32>(from[i], top);
            to[i] = quint16((sample * 65535 + top / 2) / top);
        }
    }
    return copy;
}

}  // namespace

bool is_heif_content(const QByteArray& head) {
    if (head.size() < 16 || head.mid(4, 4) != "ftyp") {
        return false;
    }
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
    const QString name = is_avif(bytes) ? QStringLiteral("AVIF") : QStringLiteral("HEIF");
    const std::unique_ptr<heif_context, ContextFree> context(heif(name).heif_context_alloc());
    if (!context) {
        throw std::bad_alloc();
    }
    check(heif().heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                            size_t(bytes.size()), nullptr),
          name);
    heif_image_handle* raw_handle = nullptr;
    check(heif().heif_context_get_primary_image_handle(context.get(), &raw_handle), name);
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);

    const int bits = std::max(heif().heif_image_handle_get_luma_bits_per_pixel(handle.get()),
                              heif().heif_image_handle_get_chroma_bits_per_pixel(handle.get()));
    const QSize size(heif().heif_image_handle_get_width(handle.get()),
                     heif().heif_image_handle_get_height(handle.get()));
    check_decoded_size(size, bits > 8 ? 64 : 32);

    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif().heif_decoding_options_alloc());
    const heif_chroma chroma =
        bits > 8 ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA;
    heif_image* raw_image = nullptr;
    check(heif().heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB, chroma,
                                   options.get()),
          name);
    const std::unique_ptr<heif_image, ImageRelease> image(raw_image);

    const bool premultiplied = heif().heif_image_handle_is_premultiplied_alpha(handle.get()) != 0 &&
                               heif().heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const int decoded_bits =
        heif().heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
    QImage pixels =
        copied_pixels(image.get(), bits > 8 ? std::clamp(decoded_bits, 9, 16) : 8, premultiplied);
    return profiled_to_working_image(std::move(pixels),
                                     described_colour_space(handle.get(), image.get()));
}

namespace {

// The items of one type ("Exif", "mime") attached to the picture.
std::vector<heif_item_id> metadata_ids(const heif_image_handle* handle, const char* type) {
    const int count = heif().heif_image_handle_get_number_of_metadata_blocks(handle, type);
    if (count <= 0) {
        return {};
    }
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    const int listed =
        heif().heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
    ids.resize(std::size_t(std::clamp(listed, 0, count)));
    return ids;
}

// An item's bytes as stored; empty for none and for more than any photo's information.
QByteArray metadata_block(const heif_image_handle* handle, heif_item_id id) {
    const size_t size = heif().heif_image_handle_get_metadata_size(handle, id);
    if (size == 0 || size > size_t(XMP_PACKET_LIMIT_BYTES)) {
        return {};
    }
    QByteArray block(qsizetype(size), '\0');
    return heif().heif_image_handle_get_metadata(handle, id, block.data()).code == heif_error_Ok
               ? block
               : QByteArray();
}

QByteArray exif_block(const heif_image_handle* handle) {
    for (const heif_item_id id : metadata_ids(handle, "Exif")) {
        const QByteArray block = exif_block_after_offset(metadata_block(handle, id));
        if (!block.isEmpty()) {
            return block;
        }
    }
    return {};
}

// XMP is a "mime" item of the RDF content type; other "mime" items are not photo information.
QByteArray xmp_block(const heif_image_handle* handle) {
    for (const heif_item_id id : metadata_ids(handle, "mime")) {
        const char* content = heif().heif_image_handle_get_metadata_content_type(handle, id);
        if (content != nullptr && std::strcmp(content, "application/rdf+xml") == 0) {
            return metadata_block(handle, id);
        }
    }
    return {};
}

}  // namespace

PhotoMetadata read_heif_metadata(const QByteArray& bytes) {
    PhotoMetadata metadata;
    const SilencedStandardError silenced;  // libheif's decoders' complaints about damage
    try {
        const std::unique_ptr<heif_context, ContextFree> context(heif().heif_context_alloc());
        if (!context || heif().heif_context_read_from_memory_without_copy(
                                  context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
                                .code != heif_error_Ok) {
            return metadata;
        }
        heif_image_handle* raw_handle = nullptr;
        if (heif().heif_context_get_primary_image_handle(context.get(), &raw_handle).code !=
            heif_error_Ok) {
            return metadata;
        }
        const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
        metadata.exif = exif_block(handle.get());
        metadata.xmp = xmp_block(handle.get());
    } catch (const std::exception&) {
        return PhotoMetadata{};  // the library could not be opened: the decoder has said so
    }
    return metadata;
}

}  // namespace vexlora
