#include "support/picture_encoders.h"

#include <jxl/encode.h>
#include <jxl/encode_cxx.h>
#include <libheif/heif.h>

#include <QtGlobal>
#include <cstring>
#include <vector>

namespace vexlora::test {
namespace {

heif_compression_format compression(HeifCodec codec) {
    return codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1;
}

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
    const QImage source = picture.convertToFormat(QImage::Format_RGBA64);
    const quint32 top = (quint32(1) << bits) - 1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const quint16*>(source.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const quint32 value = (quint32(from[x * 4 + c]) * top + 32767) / 65535;
                if (deep) {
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
    encoding->image_orientation = heif_orientation(options.orientation);
    heif_color_profile_nclx* nclx = nullptr;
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
    if (encoded.code != heif_error_Ok) {
        qWarning("libheif: %s", encoded.message);
    } else {
        // libheif writes the item's offset to the TIFF header ahead of the data it is given.
        if (!options.exif.isEmpty()) {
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
    heif_encoding_options_free(encoding);
    if (nclx != nullptr) {
        heif_nclx_color_profile_free(nclx);
    }
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

QByteArray encode_jxl(const QImage& picture, const JxlOptions& options) {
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
    info.alpha_bits = alpha ? info.bits_per_sample : 0;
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
    const JxlPixelFormat format{alpha ? 4U : 3U, deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                JXL_NATIVE_ENDIAN, size_t(source.bytesPerLine())};
    if (JxlEncoderAddImageFrame(settings, &format, source.constBits(),
                                size_t(source.sizeInBytes())) != JXL_ENC_SUCCESS) {
        return {};
    }
    if (boxes && options.boxes_last) {
        add_boxes(encoder.get(), options);
    }
    JxlEncoderCloseInput(encoder.get());
    QByteArray bytes(4096, '\0');
    qsizetype used = 0;
    for (;;) {
        auto* next = reinterpret_cast<uint8_t*>(bytes.data() + used);
        size_t available = size_t(bytes.size() - used);
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &available);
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
    bytes.truncate(used);
    return bytes;
}

}  // namespace vexlora::test
