/*
 * Turns QImages into HEIC and AVIF files through libheif and into JPEG XL files through libjxl,
 * and makes HEIF and JPEG XL bytes that declare a size other than the real one. heif_picture
 * copies a picture into a libheif interleaved plane, and both HEIF encoders hand that image to a
 * libheif encoder and collect the written file in a QByteArray through the write_bytes callback.
 * encode_jxl sets up libjxl's header, colour, boxes and one frame, then drains the output into a
 * buffer that doubles until it is large enough. Empty bytes mean the codec has no encoder or a
 * step failed.
 */
#include "support/picture_encoders.h"

#include <jxl/encode.h>
#include <jxl/encode_cxx.h>
#include <libheif/heif.h>

#include <QtGlobal>
#include <cstring>
#include <vector>

namespace vexlora::test {
namespace {

// Only two codecs exist, so anything other than Hevc maps to AV1.
heif_compression_format compression(HeifCodec codec) {
    return codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1;
}

// Writer callback for heif_context_write: `target` is the QByteArray given there, so each chunk
// libheif writes is appended in order, and it always reports success.
heif_error write_bytes(heif_context*, const void* data, size_t size, void* target) {
    static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Interleaved samples of `bits` bits (little-endian 16-bit words above 8 bits).
heif_image* heif_picture(const QImage& picture, int bits) {
    const bool alpha = picture.hasAlphaChannel();
    const bool deep = bits > 8;
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* image = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB, chroma, &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), bits);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    // Converting to RGBA64 gives a single read path of four 16-bit words per pixel whatever the
    // input format; only the first `channels` words are read, so alpha is skipped for opaque
    // pictures.
    const QImage source = picture.convertToFormat(QImage::Format_RGBA64);
    // The largest sample value: 255 at 8 bits, 1023 at 10, 4095 at 12.
    const quint32 top = (quint32(1) << bits) - 1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const quint16*>(source.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                // Rounded rescale from 16 bits to `bits`: at 8 bits, 32768 becomes (32768·255 +
                // 32767) / 65535 = 128, and 65535 becomes 255.
                const quint32 value = (quint32(from[x * 4 + c]) * top + 32767) / 65535;
                if (deep) {
                    // The stride is in bytes, so the row offset is added to the byte pointer
                    // before it is viewed as 16-bit words.
                    auto* to = reinterpret_cast<quint16*>(plane + qsizetype(y) * stride);
                    to[x * channels + c] = quint16(value);
                } else {
                    plane[qsizetype(y) * stride + x * channels + c] = uint8_t(value);
                }
            }
        }
    }
    return image;
}

// The Exif and "xml " boxes the options ask for.
void add_boxes(JxlEncoder* encoder, const JxlOptions& options) {
    const JXL_BOOL compress = options.compressed_boxes ? JXL_TRUE : JXL_FALSE;
    if (!options.exif.isEmpty()) {
        // The JPEG XL Exif box begins with a four-byte offset to the TIFF header; zero means the
        // header follows at once.
        const QByteArray box = QByteArray(4, '\0') + options.exif;  // offset 0: TIFF next
        JxlEncoderAddBox(encoder, "Exif", reinterpret_cast<const uint8_t*>(box.constData()),
                         size_t(box.size()), compress);
    }
    if (!options.xmp.isEmpty()) {
        JxlEncoderAddBox(encoder, "xml ", reinterpret_cast<const uint8_t*>(options.xmp.constData()),
                         size_t(options.xmp.size()), compress);
    }
}

}  // namespace

bool has_heif_encoder(HeifCodec codec) {
    return heif_have_encoder_for_format(compression(codec)) != 0;
}

QByteArray encode_heif(const QImage& picture, const HeifOptions& options) {
    // Returns before anything is allocated, so nothing needs freeing on this path.
    if (!has_heif_encoder(options.codec)) {
        return {};
    }
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, compression(options.codec), &encoder);
    if (options.lossless) {
        heif_encoder_set_lossless(encoder, 1);
    } else {
        heif_encoder_set_lossy_quality(encoder, 90);
    }
    // Above 8 bits the encoder is set to 4:2:0 chroma, which also applies when lossless is set.
    if (options.bits > 8) {
        // Deep pictures as phones write them: 4:2:0.
        heif_encoder_set_parameter(encoder, "chroma", "420");
    }
    heif_image* image = heif_picture(picture, options.bits);
    if (!options.icc_profile.isEmpty()) {
        heif_image_set_raw_color_profile(image, "prof", options.icc_profile.constData(),
                                         size_t(options.icc_profile.size()));
    }
    heif_encoding_options* encoding = heif_encoding_options_alloc();
    // The EXIF-style orientation number is cast straight to libheif's orientation enum, so 1 to 8
    // keep their EXIF meanings.
    encoding->image_orientation = heif_orientation(options.orientation);
    heif_color_profile_nclx* nclx = nullptr;
    // An nclx profile is attached only for nonzero primaries; its pointer is kept so it can be
    // freed after writing.
    if (options.nclx_primaries != 0) {
        nclx = heif_nclx_color_profile_alloc();
        heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(options.nclx_primaries));
        heif_nclx_color_profile_set_transfer_characteristics(nclx, 13);
        heif_nclx_color_profile_set_matrix_coefficients(nclx, 9);  // BT.2020 YCbCr
        nclx->full_range_flag = 1;
        heif_image_set_nclx_color_profile(image, nclx);
    }
    QByteArray bytes;
    heif_image_handle* handle = nullptr;
    const heif_error encoded =
        heif_context_encode_image(context, image, encoder, encoding, &handle);
    // On failure nothing is written, so `bytes` stays empty and the caller sees the same result as
    // with no encoder.
    if (encoded.code != heif_error_Ok) {
        qWarning("libheif: %s", encoded.message);
    } else {
        // libheif writes the item's offset to the TIFF header ahead of the data it is given.
        if (!options.exif.isEmpty()) {
            // Metadata is attached after encoding because it needs the encoded image's handle.
            heif_context_add_exif_metadata(context, handle, options.exif.constData(),
                                           int(options.exif.size()));
        }
        if (!options.xmp.isEmpty()) {
            heif_context_add_XMP_metadata(context, handle, options.xmp.constData(),
                                          int(options.xmp.size()));
        }
        heif_image_handle_release(handle);
        heif_writer writer{1, write_bytes};
        heif_context_write(context, &writer, &bytes);
    }
    // This cleanup runs after both branches.
    heif_encoding_options_free(encoding);
    if (nclx != nullptr) {
        heif_nclx_color_profile_free(nclx);
    }
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

QByteArray encode_heif_with_separate_alpha(const QImage& colour, const QImage& alpha) {
    if (!has_heif_encoder(HeifCodec::Av1)) {
        return {};
    }
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_AV1, &encoder);
    // Lossless, so the alpha samples that are read back are the ones encoded.
    heif_encoder_set_lossless(encoder, 1);
    // Each call encodes one picture with default options; errors are not checked here.
    const auto encoded = [&](const QImage& picture) {
        heif_image* image = heif_picture(picture, 8);
        heif_image_handle* handle = nullptr;
        heif_context_encode_image(context, image, encoder, nullptr, &handle);
        heif_image_release(image);
        return handle;
    };
    // RGB32 has no alpha, so the primary gets no alpha item; RGBA8888 keeps the carrier's alpha,
    // which gives the only auxl reference.
    heif_image_handle* primary = encoded(colour.convertToFormat(QImage::Format_RGB32));
    heif_image_handle* carrier = encoded(alpha.convertToFormat(QImage::Format_RGBA8888));
    heif_context_set_primary_image(context, primary);
    heif_item_id primary_id = 0;
    // The primary's item ID is read back so the reference can be pointed at it.
    heif_context_get_primary_image_ID(context, &primary_id);
    QByteArray bytes;
    heif_writer writer{1, write_bytes};
    heif_context_write(context, &writer, &bytes);
    heif_image_handle_release(primary);
    heif_image_handle_release(carrier);
    heif_encoder_release(encoder);
    heif_context_free(context);
    // The one auxl reference (from the alpha item, to one item: the picture it belongs to) is
    // pointed at the primary: the file's sizes and offsets stay as written.
    const auto u16 = [&](qsizetype at) {
        return (quint16(uchar(bytes[at])) << 8) | quint16(uchar(bytes[at + 1]));
    };
    // `at` is the position of the four letters; a single-reference entry follows as from-ID at
    // at+4, count at at+6 and the target ID at at+8, each a big-endian 16-bit number.
    for (qsizetype at = bytes.indexOf("auxl"); at >= 0; at = bytes.indexOf("auxl", at + 4)) {
        const qsizetype to = at + 8;
        // The first entry with one target that is not already the primary is patched in place: two
        // bytes change, so no box size or offset moves.
        if (to + 2 <= bytes.size() && u16(at + 6) == 1 && heif_item_id(u16(to)) != primary_id) {
            bytes[to] = char(primary_id >> 8);
            bytes[to + 1] = char(primary_id & 0xFF);
            return bytes;
        }
    }
    // No such reference was found, so no file is returned.
    return {};
}

QByteArray encode_jxl(const QImage& picture, const JxlOptions& options) {
    // The smart pointer frees the encoder on every return, including the early ones.
    const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
    const bool deep = options.bits > 8;
    // Qt has no 16-bit form without a fourth channel, so deep pictures carry alpha.
    const bool alpha = picture.hasAlphaChannel() || deep;
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(picture.width());
    info.ysize = uint32_t(picture.height());
    info.bits_per_sample = deep ? 16 : 8;
    info.num_color_channels = 3;
    info.num_extra_channels = alpha ? 1 : 0;
    // Alpha takes the colour samples' depth, 8 or 16 bits.
    info.alpha_bits = alpha ? info.bits_per_sample : 0;
    // The original profile is kept only for lossless files; lossy ones let libjxl use its internal
    // colour space.
    info.uses_original_profile = options.lossless ? JXL_TRUE : JXL_FALSE;
    info.orientation = JxlOrientation(options.orientation);
    if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS) {
        return {};
    }
    if (options.icc_profile.isEmpty()) {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        JxlEncoderSetColorEncoding(encoder.get(), &srgb);
    } else {
        JxlEncoderSetICCProfile(encoder.get(),
                                reinterpret_cast<const uint8_t*>(options.icc_profile.constData()),
                                size_t(options.icc_profile.size()));
    }
    const bool boxes = !options.exif.isEmpty() || !options.xmp.isEmpty();
    // Box use must be switched on before any box is added, whether the boxes go before or after
    // the frame.
    if (boxes) {
        JxlEncoderUseBoxes(encoder.get());
    }
    if (boxes && !options.boxes_last) {
        add_boxes(encoder.get(), options);
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    if (options.lossless) {
        JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    }
    const QImage source = picture.convertToFormat(
        deep ? QImage::Format_RGBA64 : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888));
    // The row stride comes from Qt, so padded scan lines are read correctly; native endianness
    // matches how Qt holds 16-bit samples in memory.
    const JxlPixelFormat format{alpha ? 4U : 3U, deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                JXL_NATIVE_ENDIAN, size_t(source.bytesPerLine())};
    if (JxlEncoderAddImageFrame(settings, &format, source.constBits(),
                                size_t(source.sizeInBytes())) != JXL_ENC_SUCCESS) {
        return {};
    }
    if (boxes && options.boxes_last) {
        add_boxes(encoder.get(), options);
    }
    // Input must be closed before libjxl can finish the output stream.
    JxlEncoderCloseInput(encoder.get());
    QByteArray bytes(4096, '\0');
    qsizetype used = 0;
    for (;;) {
        auto* next = reinterpret_cast<uint8_t*>(bytes.data() + used);
        size_t available = size_t(bytes.size() - used);
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &available);
        // `used` is recomputed from `next` against the current buffer start, because the resize
        // below may move the buffer: after 4096 bytes are filled it grows to 8192 and writing
        // resumes at offset 4096.
        used = qsizetype(next - reinterpret_cast<uint8_t*>(bytes.data()));
        if (status == JXL_ENC_NEED_MORE_OUTPUT) {
            bytes.resize(bytes.size() * 2);
            continue;
        }
        if (status != JXL_ENC_SUCCESS) {
            return {};
        }
        break;
    }
    // Drops the unused tail of the last doubling.
    bytes.truncate(used);
    return bytes;
}

// Every ispe box's sides overwritten.
QByteArray with_heif_claim(QByteArray bytes, quint32 width, quint32 height) {
    // Stores `value` big-endian at `offset`.
    const auto put = [&](qsizetype offset, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = char(value >> (24 - 8 * i));
        }
    };
    // Every match of the four letters is rewritten; `at` is the type field, and the
    // version-and-flags word sits between it and the width.
    for (qsizetype at = bytes.indexOf("ispe"); at >= 0; at = bytes.indexOf("ispe", at + 4)) {
        put(at + 8, width);  // after the type and the version and flags
        put(at + 12, height);
    }
    return bytes;
}

// A bare codestream header: the size, then every other header field at its default.
QByteArray jxl_header_claiming(quint32 width, quint32 height) {
    // The two-byte codestream signature.
    QByteArray bytes("\xFF\x0A", 2);
    std::vector<bool> bits;  // the fields take 69 bits: more than one word holds
    // Bits are queued least significant first, as the codestream reads them.
    const auto put = [&](quint64 value, int n) {
        for (int i = 0; i < n; ++i) {
            bits.push_back((value >> i) & 1);
        }
    };
    put(0, 1);  // not a small size
    put(3, 2);  // height: 30 bits
    // Sizes are stored minus one: a height of 1 writes thirty zero bits.
    put(height - 1, 30);
    put(0, 3);  // no ratio
    put(3, 2);  // width: 30 bits
    put(width - 1, 30);
    put(1, 1);  // all metadata at its defaults
    // The 69 bits (1+2+30+3+2+30+1) pack into nine bytes, least significant bit first; the last
    // byte holds five bits and zero padding.
    for (std::size_t first = 0; first < bits.size(); first += 8) {
        unsigned byte = 0;
        for (std::size_t i = 0; i < 8 && first + i < bits.size(); ++i) {
            byte |= unsigned(bits[first + i]) << i;
        }
        bytes.append(char(byte));
    }
    // Zero bytes follow the header; no frame data is written.
    bytes.append(QByteArray(64, '\0'));
    return bytes;
}

}  // namespace vexlora::test
