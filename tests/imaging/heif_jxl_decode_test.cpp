/*
 * Checks that HEIF (HEIC and AVIF) and JPEG XL pictures, built in memory by the test encoders,
 * decode into WORKING_FORMAT with their colours, alpha, orientation and colour space kept, and
 * that bad input is refused with the expected exception and words. Most tests start from one
 * four-colour picture from quadrants and loop over encoded_kinds. expect_quadrants then samples
 * the centre of each quadrant within that kind's tolerance, so smoothed edges never count. Other
 * tests cover recognising a file by its content whatever its name, the JPEG XL signature test
 * against libjxl's own JxlSignatureCheck, messages for missing libraries or symbols, size limits,
 * and silence on standard error for damaged data.
 */
#include <gtest/gtest.h>
#include <jxl/decode.h>

#include <QColorSpace>
#include <QColorTransform>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/codecs/codec_library.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/jxl.h"
#include "imaging/working_image.h"
#include "support/picture_encoders.h"

namespace vexlora {
namespace {

using test::encode_heif;
using test::encode_jxl;
using test::HeifCodec;
using test::HeifOptions;
using test::jxl_header_claiming;
using test::JxlOptions;
using test::with_heif_claim;

// Four quadrants: red, green, blue and a transparent one.
QImage quadrants(int width = 64, int height = 48) {
    // The split is at width/2 and height/2, so a 64×48 picture has x 32..63 on the right and y
    // 24..47 at the bottom. RGBA8888 lets the bottom-right quadrant hold alpha 0.
    QImage picture(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            // Top left is red, top right is green, bottom left is blue, and bottom right is fully
            // transparent.
            const QColor colour = !bottom ? (right ? QColor(20, 200, 40) : QColor(220, 30, 30))
                                          : (right ? QColor(0, 0, 0, 0) : QColor(30, 60, 210));
            picture.setPixelColor(x, y, colour);
        }
    }
    return picture;
}

QImage opaque(const QImage& picture) {
    // RGB32 drops alpha, so the transparent quadrant becomes opaque black and the picture carries
    // no alpha plane to encode.
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Each colour channel may drift by up to tolerance, but alpha must match exactly. With tolerance
// 6, (226,30,30) passes for (220,30,30), while any pixel whose alpha differs fails.
bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

// Pairs a display name with an encoder and its tolerance, so tests can run every format through
// one loop.
struct Encoded {
    const char* name;
    std::function<QByteArray(const QImage&)> encode;
    int tolerance;  // levels a lossy or chroma-subsampled codec may move a flat colour
};

// Tolerances run from 0 for the first JPEG XL entry to 12 for its lossy counterpart.
std::vector<Encoded> encoded_kinds() {
    return {
        {"HEIC",
         [](const QImage& p) {
             return encode_heif(p, {HeifCodec::Hevc, false});
         },
         6},
        {"AVIF",
         [](const QImage& p) {
             return encode_heif(p, {HeifCodec::Av1, true});
         },
         1},
        {"JPEG XL", [](const QImage& p) { return encode_jxl(p, {true}); }, 0},
        {"JPEG XL lossy", [](const QImage& p) { return encode_jxl(p, {false}); }, 12},
    };
}

QRgb pixel(const QImage& image, int x, int y) {
    // pixelColor().rgba() gives unpremultiplied ARGB whatever the image format, so source and
    // decoded pixels compare on the same terms.
    return image.pixelColor(x, y).rgba();
}

// The centre of each quadrant, away from the edges a codec smooths.
void expect_quadrants(const QImage& decoded, const QImage& source, int tolerance,
                      const std::string& name) {
    // A failed ASSERT here returns only from this helper, so the calling loop goes on to the next
    // kind.
    ASSERT_EQ(decoded.size(), source.size()) << name;
    ASSERT_EQ(decoded.format(), WORKING_FORMAT) << name;
    const int w = source.width();
    const int h = source.height();
    // For 64×48 the sample points are (16,12), (48,12), (16,36) and (48,36).
    for (const QPoint at : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4),
                            QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4)}) {
        const QRgb expected = pixel(source, at.x(), at.y());
        const QRgb got = pixel(decoded, at.x(), at.y());
        // Where the source is transparent, only alpha is compared, so whatever colour a codec
        // leaves under zero alpha is not tested.
        if (qAlpha(expected) == 0) {
            EXPECT_EQ(qAlpha(got), 0) << name;
        } else {
            EXPECT_TRUE(near(got, expected, tolerance))
                << name << " at " << at.x() << "," << at.y() << ": " << std::hex << got
                << " expected " << expected;
        }
    }
}

TEST(HeifAndJxlDecoding, OpenWithTheirColoursAndAlpha) {
    const QImage source = quadrants();
    for (const Encoded& kind : encoded_kinds()) {
        for (const bool with_alpha : {true, false}) {
            // Each kind is encoded twice, once with the transparent quadrant and once with it
            // flattened to opaque black.
            const QImage picture = with_alpha ? source : opaque(source);
            const QByteArray bytes = kind.encode(picture);
            ASSERT_FALSE(bytes.isEmpty()) << kind.name;
            const std::string name = std::string(kind.name) + (with_alpha ? " alpha" : " opaque");
            // The source is converted to WORKING_FORMAT so the comparison uses the same form the
            // decoder must return.
            expect_quadrants(decode_image_bytes(bytes), picture.convertToFormat(WORKING_FORMAT),
                             kind.tolerance, name);
        }
    }
}

TEST(HeifAndJxlDecoding, FilesAreRecognisedByContentWhateverTheirName) {
    QTemporaryDir folder;
    // The .png name contradicts the HEIF bytes written below, so a successful decode shows the
    // format was chosen from the content.
    const QString path = folder.filePath(QStringLiteral("photo.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encode_heif(opaque(quadrants())));
    file.close();
    EXPECT_EQ(decode_image_file(path).size(), QSize(64, 48));
    // The file is reopened for reading because is_picture_content reads from the open device.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(is_picture_content(file));
}

// The signature is told without opening libjxl, the same way libjxl tells it.
TEST(HeifAndJxlDecoding, JpegXlIsRecognisedAsLibjxlRecognisesIt) {
    const QByteArray container("\x00\x00\x00\x0cJXL \x0d\x0a\x87\x0a", 12);
    // The heads mix complete signatures with near misses: cut short, one byte changed, a single
    // byte, a JPEG start and an empty array.
    const QByteArray heads[] = {
        encode_jxl(opaque(quadrants())).left(16),
        QByteArray("\xff\x0a", 2),
        container + QByteArray("\x00\x00\x00\x14"
                               "ftypjxl ",
                               12),
        container.left(11),
        QByteArray("\xff\xd8\xff\xe0", 4),  // JPEG
        QByteArray("\xff", 1),
        QByteArray("\x00\x00\x00\x0cJXL \x0d\x0a\x87\x0b", 12),
        QByteArray(),
    };
    for (const QByteArray& head : heads) {
        const JxlSignature signature = JxlSignatureCheck(
            reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
        // is_jxl_content must be true exactly when libjxl reports a codestream or a container.
        // libjxl's not-enough-bytes and invalid results both count as false, so a head that is too
        // short is refused.
        EXPECT_EQ(is_jxl_content(head),
                  signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER)
            << head.toHex().toStdString();
    }
}

// Without its library, such a picture is refused with a message naming both.
TEST(HeifAndJxlDecoding, AMissingLibraryIsNamedWithTheFormat) {
    try {
        // Only the start of the message is compared, because the text inside the parentheses
        // depends on the loader's own error.
        open_codec_library("libvexlora-absent.so.0", QStringLiteral("HEIF"));
        FAIL() << "an absent library was opened";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral("The HEIF picture cannot be opened: the "
                                                   "library libvexlora-absent.so.0 could not be "
                                                   "loaded (")))
            << error.what();
    }
    // libc loads, but it has no JPEG XL symbol. The inner catch checks the exact message, then
    // rethrows so EXPECT_THROW still sees a runtime_error.
    void* libc = open_codec_library("libc.so.6", QStringLiteral("JPEG XL"));
    EXPECT_THROW(
        {
            try {
                codec_library_symbol(libc, "libc.so.6", "JxlDecoderCreate",
                                     QStringLiteral("JPEG XL"));
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(),
                             "The JPEG XL picture cannot be opened: the library libc.so.6 lacks "
                             "JxlDecoderCreate (another version).");
                throw;
            }
        },
        std::runtime_error);
}

// A colour in Display P3 numbers, with the profile embedded, opens as the same colour in sRGB.
TEST(HeifAndJxlDecoding, AnEmbeddedProfileIsConvertedToSrgb) {
    const QColorSpace p3(QColorSpace::DisplayP3);
    const QColor p3_colour(90, 160, 70);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(p3_colour);
    // The expected sRGB value comes from Qt's own transform, so the decoder's conversion is
    // measured against Qt's.
    const QRgb expected =
        p3.transformationToColorSpace(QColorSpace(QColorSpace::SRgb)).map(p3_colour.rgba());
    // This guards that the P3-to-sRGB shift is larger than 3 levels; otherwise a decoder that
    // ignored the profile would pass the tolerance-2 check.
    ASSERT_FALSE(near(expected, p3_colour.rgba(), 3));  // the conversion is visible
    const QByteArray profile = p3.iccProfile();
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"AVIF", encode_heif(picture, {HeifCodec::Av1, true, 8, profile})},
        {"JPEG XL", encode_jxl(picture, {true, 8, profile})},
    };
    for (const auto& [name, bytes] : files) {
        const QImage decoded = decode_image_bytes(bytes);
        EXPECT_TRUE(near(pixel(decoded, 8, 8), expected, 2))
            << name << ": " << std::hex << pixel(decoded, 8, 8) << " expected " << expected;
    }
}

// An nclx description with BT.2020 primaries (as phones write wide-gamut pictures) is
// converted like a profile.
TEST(HeifAndJxlDecoding, AnNclxDescriptionIsConvertedToSrgb) {
    // The arguments are the D65 white point and the BT.2020 red, green and blue primaries, with
    // the sRGB transfer curve. They reproduce what the nclx description declares.
    const QColorSpace bt2020(QPointF(0.3127, 0.3290), QPointF(0.708, 0.292), QPointF(0.170, 0.797),
                             QPointF(0.131, 0.046), QColorSpace::TransferFunction::SRgb);
    const QColor stored(100, 150, 90);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(stored);
    const QRgb expected =
        bt2020.transformationToColorSpace(QColorSpace(QColorSpace::SRgb)).map(stored.rgba());
    ASSERT_FALSE(near(expected, stored.rgba(), 3));
    HeifOptions options{HeifCodec::Av1, false};
    options.nclx_primaries = 9;  // BT.2020
    const QImage decoded = decode_image_bytes(encode_heif(picture, options));
    // The codec's own rounding of a level or two grows through the wide-gamut conversion.
    EXPECT_TRUE(near(pixel(decoded, 8, 8), expected, 6))
        << std::hex << pixel(decoded, 8, 8) << " expected " << expected;
}

// Deep samples are brought to 8 bits by rounding, not by dropping the low bits.
TEST(HeifAndJxlDecoding, DeepSamplesAreReducedToEightBits) {
    QImage picture(16, 16, QImage::Format_RGBX64);
    // 0x8080 is 128×257, the 16-bit form of 8-bit 128, and likewise for 64 and 192. A correct
    // reduction therefore gives (128,64,192) within one level.
    picture.fill(QColor::fromRgba64(qRgba64(0x8080, 0x4040, 0xC0C0, 0xFFFF)));
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"HEIC 12-bit", encode_heif(picture, {HeifCodec::Hevc, false, 12})},
        {"HEIC 10-bit", encode_heif(picture, {HeifCodec::Hevc, false, 10})},
        {"JPEG XL 16-bit", encode_jxl(picture, {true, 16})},
    };
    for (const auto& [name, bytes] : files) {
        ASSERT_FALSE(bytes.isEmpty()) << name;
        const QImage decoded = decode_image_bytes(bytes);
        EXPECT_TRUE(near(pixel(decoded, 8, 8), qRgba(128, 64, 192, 255), 1))
            << name << ": " << std::hex << pixel(decoded, 8, 8);
    }
}

// irot and imir define the picture: a file written turned opens turned, as every reader shows it;
// so does a JPEG XL codestream's own orientation.
TEST(HeifAndJxlDecoding, HeifRotationAndMirroringAreApplied) {
    // The source is opaque so that every quadrant's colour is checked, including the one that was
    // transparent.
    const QImage source = opaque(quadrants()).convertToFormat(WORKING_FORMAT);
    struct Case {
        int orientation;
        QTransform turn;
        bool mirror;
    };
    // Exif orientation numbers are paired with the transform that shows the picture upright: 1 for
    // none, 6 for 90°, 3 for 180°, 8 for 270°, and 2 for a horizontal mirror.
    const std::vector<Case> cases = {
        {1, QTransform(), false},
        {6, QTransform().rotate(90), false},
        {3, QTransform().rotate(180), false},
        {8, QTransform().rotate(270), false},
        {2, QTransform(), true},
    };
    for (const Case& c : cases) {
        const QImage expected =
            c.mirror ? source.mirrored(true, false) : source.transformed(c.turn);
        const QImage decoded =
            decode_image_bytes(encode_heif(source, {HeifCodec::Av1, true, 8, {}, c.orientation}));
        expect_quadrants(decoded, expected, 1, "orientation " + std::to_string(c.orientation));
        JxlOptions jxl;
        jxl.orientation = c.orientation;
        expect_quadrants(decode_image_bytes(encode_jxl(source, jxl)), expected, 0,
                         "JPEG XL orientation " + std::to_string(c.orientation));
        // Once irot and imir are applied, the decoded picture must record orientation 1, or a
        // later step would turn it a second time.
        EXPECT_EQ(
            decode_picture_bytes(encode_heif(source, {HeifCodec::Av1, true, 8, {}, c.orientation}))
                .source()
                .orientation,
            1);
    }
}

// Only runtime_error is caught; any other exception escapes and fails the test.
void expect_refusal(const QByteArray& bytes, const char* expected_words, const std::string& name) {
    try {
        decode_image_bytes(bytes);
        // ADD_FAILURE rather than FAIL, so the callers' loops go on through the remaining cuts and
        // kinds.
        ADD_FAILURE() << name << " decoded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(expected_words), std::string::npos)
            << name << ": " << error.what();
    }
}

TEST(HeifAndJxlDecoding, TruncatedFilesAreSaidToBeTruncated) {
    const QImage source = quadrants(128, 96);
    for (const Encoded& kind : encoded_kinds()) {
        const QByteArray bytes = kind.encode(source);
        for (const double kept : {0.9, 0.5, 0.1}) {
            // The kept length truncates; for example, 1000 bytes at 0.9 keeps 900.
            expect_refusal(bytes.left(qsizetype(bytes.size() * kept)), "truncated",
                           std::string(kind.name) + " cut to " + std::to_string(kept));
        }
    }
}

// libjxl, libde265 and dav1d print their own complaints about damaged data on standard error;
// the refusal is the editor's alone.
TEST(HeifAndJxlDecoding, DamagedFilesAreRefusedWithNothingOnStandardError) {
    const QImage source = quadrants(128, 96);
    for (const Encoded& kind : encoded_kinds()) {
        const QByteArray bytes = kind.encode(source);
        for (const double from : {0.3, 0.6, 0.8}) {
            QByteArray damaged = bytes;
            const qsizetype at = qsizetype(bytes.size() * from);
            // Up to 24 bytes from `at` are overwritten, stopping at the end of the data. XOR with
            // the index gives a varying pattern rather than one repeated byte.
            for (qsizetype i = at; i < std::min(at + 24, damaged.size()); ++i) {
                damaged[i] = char(0x5A ^ i);
            }
            const std::string name = std::string(kind.name) + " damaged at " + std::to_string(from);
            ::testing::internal::CaptureStderr();
            std::string message;
            try {
                decode_image_bytes(damaged);
            } catch (const std::exception& error) {
                message = error.what();
            }
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << name;
            // A damaged stretch of pixels can still decode; a refusal says so.
            if (!message.empty()) {
                EXPECT_NE(message.find("damaged"), std::string::npos) << name << ": " << message;
            }
        }
    }
}

// libheif attaches an alpha auxiliary image only at the primary's size; one of another size is
// scaled to the picture rather than dropped.
TEST(HeifAndJxlDecoding, AnAlphaOfAnotherSizeIsScaledToThePicture) {
    struct Case {
        const char* what;
        QSize alpha_size;
    };
    const Case cases[] = {
        {"half the size", {32, 24}},
        {"twice the size", {128, 96}},
        {"the same size", {64, 48}},
    };
    for (const Case& c : cases) {
        // Transparent on the left half, opaque on the right.
        QImage alpha(c.alpha_size, QImage::Format_RGBA8888);
        // The alpha image starts fully opaque and then has its left half made transparent. At half
        // size (32×24) that is x < 16, which covers x < 32 once scaled to 64×48.
        alpha.fill(QColor(255, 255, 255, 255));
        for (int y = 0; y < alpha.height(); ++y) {
            for (int x = 0; x < alpha.width() / 2; ++x) {
                alpha.setPixelColor(x, y, QColor(0, 0, 0, 0));
            }
        }
        const QByteArray bytes = test::encode_heif_with_separate_alpha(quadrants(), alpha);
        // An empty result means the helper could not build the file, and the message names the two
        // likely causes.
        ASSERT_FALSE(bytes.isEmpty()) << c.what << ": no AV1 encoder, or no alpha reference";
        const QImage decoded = decode_image_bytes(bytes);
        ASSERT_EQ(decoded.size(), QSize(64, 48)) << c.what;
        // x = 8 and x = 56 lie well away from the boundary at x = 32, so scaling filters cannot
        // blur them.
        for (const int y : {4, 20, 30, 44}) {
            EXPECT_EQ(qAlpha(pixel(decoded, 8, y)), 0) << c.what << " at 8, " << y;
            EXPECT_EQ(qAlpha(pixel(decoded, 56, y)), 255) << c.what << " at 56, " << y;
        }
        // (48,12) is in the green top-right quadrant, so this checks that attaching the alpha left
        // the colour alone.
        EXPECT_TRUE(near(pixel(decoded, 48, 12), qRgb(20, 200, 40), 1)) << c.what;
    }
}

TEST(HeifAndJxlDecoding, AClaimBeyondTheSizeLimitIsRefusedWithTheLimit) {
    const QByteArray heif = encode_heif(opaque(quadrants()));
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"AVIF 20000 × 20000", with_heif_claim(heif, 20000, 20000)},
        {"JPEG XL 20000 × 20000", jxl_header_claiming(20000, 20000)},
    };
    for (const auto& [name, bytes] : files) {
        try {
            decode_image_bytes(bytes);
            ADD_FAILURE() << name << " decoded";
        } catch (const std::length_error& error) {
            EXPECT_NE(std::string(error.what()).find("20000"), std::string::npos)
                << name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("1024 MB"), std::string::npos)
                << name << ": " << error.what();
        }
    }
    // A claim far beyond what libheif itself admits is refused as too large as well.
    EXPECT_THROW(decode_image_bytes(with_heif_claim(heif, 100000, 100000)), std::length_error);
}

}  // namespace
}  // namespace vexlora
