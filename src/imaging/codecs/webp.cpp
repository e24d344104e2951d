/*
 * Encodes a QImage as WebP through libwebp. The picture is checked against WebP's side limit,
 * converted to the working RGBA form, and encoded lossless when asked or when it has any
 * transparency, otherwise lossy at the given quality. WebPEncoding holds libwebp's picture and
 * memory writer for a single encode and frees both in its destructor, so they are released even
 * when encode throws. Failures become std::runtime_error carrying libwebp's reason, or
 * PictureMemoryError when the pixels cannot be imported.
 */
#include "imaging/codecs/webp.h"

#include <webp/encode.h>

#include <QString>
#include <stdexcept>

#include "imaging/alpha_mask.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Checked before any conversion, so an oversized picture never costs a working copy. Each side is
// tested on its own: a long thin picture is refused even when its pixel count is small.
void check_webp_can_hold(const QImage& image) {
    if (image.width() > WEBP_MAX_DIMENSION || image.height() > WEBP_MAX_DIMENSION) {
        throw std::runtime_error(QStringLiteral("WebP cannot hold a %1 × %2 picture: each side "
                                                "can be at most %3 pixels.")
                                     .arg(image.width())
                                     .arg(image.height())
                                     .arg(WEBP_MAX_DIMENSION)
                                     .toStdString());
    }
}

// libwebp's own words for why an encode failed.
QString encoding_error(WebPEncodingError code) {
    // Codes that share a cause share a wording. Any code not listed still gives a message,
    // carrying its number.
    switch (code) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
            return QStringLiteral("not enough memory");
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return QStringLiteral("the picture's size is beyond the format");
        case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
        case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        case VP8_ENC_ERROR_FILE_TOO_BIG:
            return QStringLiteral("the file would be too large");
        default:
            return QStringLiteral("error %1").arg(int(code));
    }
}

// Owns libwebp's picture and output buffer for one encode.
class WebPEncoding {
  public:
    WebPEncoding() {
        WebPPictureInit(&picture_);
        WebPMemoryWriterInit(&writer_);
    }
    ~WebPEncoding() {
        WebPPictureFree(&picture_);
        WebPMemoryWriterClear(&writer_);
    }
    WebPEncoding(const WebPEncoding&) = delete;
    WebPEncoding& operator=(const WebPEncoding&) = delete;

    // The writer is attached after the import and before WebPEncode. WebPMemoryWrite then appends
    // the encoded bytes into writer_, which the destructor clears.
    QByteArray encode(const QImage& rgba, const WebPConfig& config) {
        picture_.use_argb = 1;  // the lossless path works on ARGB; the lossy one converts
        picture_.width = rgba.width();
        picture_.height = rgba.height();
        // The import walks rows by bytesPerLine, so padded scan lines are read correctly. A failed
        // import is reported as a shortage of memory for a picture of that size.
        if (!WebPPictureImportRGBA(&picture_, rgba.constBits(), int(rgba.bytesPerLine()))) {
            throw PictureMemoryError(rgba.width(), rgba.height());
        }
        picture_.writer = WebPMemoryWrite;
        picture_.custom_ptr = &writer_;
        if (!WebPEncode(&config, &picture_)) {
            throw std::runtime_error(QStringLiteral("The WebP file could not be written: %1.")
                                         .arg(encoding_error(picture_.error_code))
                                         .toStdString());
        }
        // The bytes are copied into the QByteArray here, before the destructor frees writer_'s
        // buffer.
        return QByteArray(reinterpret_cast<const char*>(writer_.mem), qsizetype(writer_.size));
    }

  private:
    WebPPicture picture_;
    WebPMemoryWriter writer_;
};

WebPConfig config_for(bool lossless, int quality) {
    WebPConfig config;
    // WebPConfigInit fails when the linked libwebp's ABI does not match the headers compiled
    // against.
    if (!WebPConfigInit(&config)) {
        throw std::runtime_error("The WebP library on this system is not the one built against.");
    }
    if (lossless) {
        // Level 6 of libwebp's 0..9 scale (method 4, effort 75): its own default for lossless.
        WebPConfigLosslessPreset(&config, 6);
        config.exact = 1;  // keep the colours of fully transparent pixels too
    } else {
        config.quality = float(quality);
        config.method = 4;
    }
    // A non-zero thread level lets libwebp use extra threads where its encoder can.
    config.thread_level = 1;
    return config;
}

QByteArray encode(const QImage& image, bool ask_lossless, int quality) {
    check_webp_can_hold(image);
    const QImage rgba = to_working_image(image);
    if (rgba.isNull()) {
        throw PictureMemoryError(image.width(), image.height());
    }
    // Transparency forces lossless whatever the quality, so alpha comes through exactly. For
    // example, quality 50 on a picture with a single transparent pixel still gives a lossless
    // file.
    const bool lossless = ask_lossless || has_transparency(rgba);
    return WebPEncoding().encode(rgba, config_for(lossless, quality));
}

}  // namespace

QByteArray encode_webp(const QImage& image) {
    return encode(image, false, WEBP_QUALITY);
}

QByteArray encode_webp_at_quality(const QImage& image, int quality) {
    // Quality 100 selects lossless; 99 stays lossy at 99.
    return encode(image, quality >= WEBP_LOSSLESS_QUALITY, quality);
}

}  // namespace vexlora
