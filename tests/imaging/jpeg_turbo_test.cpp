// The direct JPEG decoder and encoder against Qt's reader and writer on the same data: the same
// pixels for every kind of JPEG the direct path takes, the same bytes from the encoder, and
// Qt's own path (its pixels, colour space, texts and messages) wherever the direct one declines.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <turbojpeg.h>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/jpeg_turbo.h"
#include "imaging/working_image.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

// Gradients with a fine texture, so every block has detail for the transform and the chroma.
QImage textured(int width, int height) {
    return test::generated(width, height, [](int x, int y) {
        const int ripple = ((x * 7) ^ (y * 13)) & 31;
        return QColor((x * 255 / 97 + ripple) & 255, (y * 255 / 61 + 2 * ripple) & 255,
                      (x + y + 3 * ripple) & 255);
    });
}

// Sets an environment variable for its lifetime (TurboJPEG reads its restart, progressive and
// arithmetic settings from there).
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (value != nullptr) {
            qputenv(name, value);
        }
    }
    ~ScopedEnvironment() { qunsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
};

struct JpegKind {
    const char* name;
    int width;
    int height;
    int subsampling;   // TJSAMP_*
    int pixel_format;  // TJPF_*: CMYK for a four-component file
    int flags;
    const char* environment;  // a TurboJPEG setting while the file is made, or nullptr
    const char* value;
};

// A JPEG of `kind` made by libjpeg-turbo from the textured picture.
QByteArray made_jpeg(const JpegKind& kind, int quality = 85) {
    const QImage picture = textured(kind.width, kind.height);
    std::vector<unsigned char> samples;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (kind.pixel_format == TJPF_CMYK) {
                for (int c = 0; c < 3; ++c) {
                    samples.push_back(static_cast<unsigned char>(255 - row[4 * x + c]));
                }
                samples.push_back(static_cast<unsigned char>(row[4 * x] / 2));
            } else {
                for (int c = 0; c < 3; ++c) {
                    samples.push_back(row[4 * x + c]);
                }
            }
        }
    }
    const ScopedEnvironment setting(kind.environment != nullptr ? kind.environment : "VX_UNUSED",
                                    kind.value);
    tjhandle handle = tjInitCompress();
    unsigned char* output = nullptr;
    unsigned long size = 0;
    const int channels = kind.pixel_format == TJPF_CMYK ? 4 : 3;
    const int failed =
        tjCompress2(handle, samples.data(), kind.width, kind.width * channels, kind.height,
                    kind.pixel_format, &output, &size, kind.subsampling, quality, kind.flags);
    EXPECT_EQ(failed, 0) << kind.name << ": " << tjGetErrorStr2(handle);
    QByteArray file(reinterpret_cast<const char*>(output), qsizetype(size));
    tjFree(output);
    tjDestroy(handle);
    return file;
}

// What Qt's reader makes of the file, in the working form.
QImage read_by_qt(const QByteArray& file) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(WORKING_FORMAT);
}

// The first differing pixel, for the failure message; empty when the pictures are equal.
std::string first_difference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size() || actual.format() != expected.format()) {
        return "size or format differs";
    }
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const quint32*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            if (a[x] != e[x]) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return {};
}

const std::vector<JpegKind>& direct_kinds() {
    static const std::vector<JpegKind> kinds = {
        {"4:4:4", 64, 48, TJSAMP_444, TJPF_RGB, 0, nullptr, nullptr},
        {"4:2:2", 64, 48, TJSAMP_422, TJPF_RGB, 0, nullptr, nullptr},
        {"4:2:0", 64, 48, TJSAMP_420, TJPF_RGB, 0, nullptr, nullptr},
        {"4:4:0", 64, 48, TJSAMP_440, TJPF_RGB, 0, nullptr, nullptr},
        {"4:1:1", 64, 48, TJSAMP_411, TJPF_RGB, 0, nullptr, nullptr},
        {"greyscale", 64, 48, TJSAMP_GRAY, TJPF_RGB, 0, nullptr, nullptr},
        {"progressive 4:2:0", 64, 48, TJSAMP_420, TJPF_RGB, TJFLAG_PROGRESSIVE, nullptr, nullptr},
        {"progressive greyscale", 50, 30, TJSAMP_GRAY, TJPF_RGB, TJFLAG_PROGRESSIVE, nullptr,
         nullptr},
        {"restart markers every row", 64, 48, TJSAMP_420, TJPF_RGB, 0, "TJ_RESTART", "1"},
        {"restart markers every 3 blocks", 61, 37, TJSAMP_422, TJPF_RGB, 0, "TJ_RESTART", "3B"},
        {"optimised Huffman tables", 64, 48, TJSAMP_420, TJPF_RGB, 0, "TJ_OPTIMIZE", "1"},
        {"arithmetic coding", 64, 48, TJSAMP_420, TJPF_RGB, 0, "TJ_ARITHMETIC", "1"},
        {"odd sizes 4:2:0", 33, 17, TJSAMP_420, TJPF_RGB, 0, nullptr, nullptr},
        {"odd sizes 4:2:2", 17, 33, TJSAMP_422, TJPF_RGB, 0, nullptr, nullptr},
        {"one pixel", 1, 1, TJSAMP_420, TJPF_RGB, 0, nullptr, nullptr},
        {"one row", 301, 1, TJSAMP_420, TJPF_RGB, 0, nullptr, nullptr},
        {"one column", 1, 203, TJSAMP_444, TJPF_RGB, 0, nullptr, nullptr},
        {"several megapixels", 2003, 1501, TJSAMP_420, TJPF_RGB, 0, nullptr, nullptr},
    };
    return kinds;
}

TEST(JpegTurbo, DecodesEveryKindToQtsPixels) {
    for (const JpegKind& kind : direct_kinds()) {
        const QByteArray file = made_jpeg(kind);
        const QImage expected = read_by_qt(file);
        ASSERT_FALSE(expected.isNull()) << kind.name;
        const std::optional<QImage> direct = decode_jpeg_directly(file);
        ASSERT_TRUE(direct.has_value()) << kind.name;
        EXPECT_EQ(direct->format(), WORKING_FORMAT) << kind.name;
        EXPECT_EQ(first_difference(*direct, expected), "") << kind.name;
        const QImage decoded = decode_image_bytes(file);
        EXPECT_EQ(first_difference(decoded, expected), "") << kind.name;
        EXPECT_FALSE(decoded.colorSpace().isValid()) << kind.name;
    }
}

// The density a JFIF header records reaches the picture as Qt's reader gives it.
TEST(JpegTurbo, KeepsTheRecordedDensityAsQtReadsIt) {
    const QImage picture = textured(40, 30);
    for (const int dots_per_metre : {2835, 3780, 11811}) {
        QImage tagged = picture;
        tagged.setDotsPerMeterX(dots_per_metre);
        tagged.setDotsPerMeterY(dots_per_metre * 2);
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(
            QImageWriter(&buffer, "jpeg").write(tagged.convertToFormat(QImage::Format_RGB888)));
        const std::optional<QImage> direct = decode_jpeg_directly(file);
        ASSERT_TRUE(direct.has_value());
        const QImage expected = read_by_qt(file);
        EXPECT_EQ(direct->dotsPerMeterX(), expected.dotsPerMeterX()) << dots_per_metre;
        EXPECT_EQ(direct->dotsPerMeterY(), expected.dotsPerMeterY()) << dots_per_metre;
    }
}

// `file` with one segment inserted right after the start-of-image marker.
QByteArray with_segment(const QByteArray& file, uint8_t marker, const QByteArray& content) {
    QByteArray segment;
    segment.append(char(0xFF)).append(char(marker));
    const int length = int(content.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(content);
    return file.left(2) + segment + file.mid(2);
}

QByteArray icc_segment(const QByteArray& profile) {
    return QByteArray("ICC_PROFILE\0", 12) + char(1) + char(1) + profile;
}

// A JPEG with a byte of its entropy-coded data changed: libjpeg warns and still makes a picture.
QByteArray with_corrupt_scan(const QByteArray& file) {
    QByteArray damaged = file;
    const qsizetype scan = damaged.indexOf(QByteArray("\xFF\xDA", 2));
    for (qsizetype at = scan + 40; at < damaged.size() - 2; at += 97) {
        damaged[at] = char(0xFF);
        damaged[at + 1] = char(0xD3);  // an unexpected restart marker
    }
    return damaged;
}

// Where the direct decoder declines, decoding gives what Qt's path gives: the picture (in
// sRGB where a profile is converted) and its colour space; never texts, which a working image
// does not carry.
TEST(JpegTurbo, LeavesWhatOnlyQtReadsExactlyToQt) {
    const JpegKind plain = direct_kinds()[2];
    const QByteArray file = made_jpeg(plain);
    const QByteArray display_p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    struct Case {
        const char* name;
        QByteArray file;
    };
    const std::vector<Case> cases = {
        {"CMYK", made_jpeg({"CMYK", 64, 48, TJSAMP_444, TJPF_CMYK, 0, nullptr, nullptr})},
        {"Display P3 profile", with_segment(file, 0xE2, icc_segment(display_p3))},
        {"comment", with_segment(file, 0xFE, "Title: a comment")},
        {"corrupt scan data", with_corrupt_scan(file)},
        {"bytes before a marker", file.left(2) + QByteArray("\x00\x00", 2) + file.mid(2)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(decode_jpeg_directly(c.file).has_value()) << c.name;
        QBuffer buffer;
        buffer.setData(c.file);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(false);
        QImage expected = reader.read();
        ASSERT_FALSE(expected.isNull()) << c.name;
        const QImage decoded = decode_image_bytes(c.file);
        EXPECT_TRUE(decoded.textKeys().isEmpty()) << c.name;
        if (expected.colorSpace().isValid()) {
            expected.convertToColorSpace(QColorSpace::SRgb);
            EXPECT_EQ(decoded.colorSpace(), QColorSpace(QColorSpace::SRgb)) << c.name;
        } else {
            EXPECT_FALSE(decoded.colorSpace().isValid()) << c.name;
        }
        EXPECT_EQ(first_difference(decoded, expected.convertToFormat(WORKING_FORMAT)), "")
            << c.name;
    }
}

// A profile that changes no colour (sRGB itself, one for another colour model, one split over
// two segments) only tags the picture sRGB, as Qt's path does; one Qt cannot read tags nothing.
TEST(JpegTurbo, DecodesProfilesThatOnlyTagThePicture) {
    const QByteArray file = made_jpeg(direct_kinds()[2]);
    const QByteArray grey_file = made_jpeg(direct_kinds()[5]);
    const QByteArray srgb = QColorSpace(QColorSpace::SRgb).iccProfile();
    const QByteArray display_p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const qsizetype half = srgb.size() / 2;
    QByteArray damaged = srgb;
    damaged.replace(36, 4, "xxxx");  // the profile's signature
    const QByteArray split = with_segment(
        with_segment(file, 0xE2,
                     QByteArray("ICC_PROFILE\0", 12) + char(2) + char(2) + srgb.mid(half)),
        0xE2, QByteArray("ICC_PROFILE\0", 12) + char(1) + char(2) + srgb.left(half));
    struct Case {
        const char* name;
        QByteArray file;
        bool tagged;
    };
    const std::vector<Case> cases = {
        {"sRGB profile", with_segment(file, 0xE2, icc_segment(srgb)), true},
        {"sRGB profile in two segments", split, true},
        {"RGB profile on a greyscale file", with_segment(grey_file, 0xE2, icc_segment(display_p3)),
         true},
        {"damaged profile", with_segment(file, 0xE2, icc_segment(damaged)), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(decode_jpeg_directly(c.file).has_value()) << c.name;
        const QImage expected = read_by_qt(c.file);
        ASSERT_EQ(expected.colorSpace().isValid(), c.tagged) << c.name;
        const QImage decoded = decode_image_bytes(c.file);
        EXPECT_EQ(decoded.colorSpace().isValid(), c.tagged) << c.name;
        if (c.tagged) {
            EXPECT_EQ(decoded.colorSpace(), QColorSpace(QColorSpace::SRgb)) << c.name;
        }
        EXPECT_EQ(first_difference(decoded, expected), "") << c.name;
    }
}

TEST(JpegTurbo, DamagedAndTruncatedFilesKeepTheirMessages) {
    const QByteArray file = made_jpeg(direct_kinds()[2]);
    QByteArray bad_frame = file;
    const qsizetype frame = bad_frame.indexOf(QByteArray("\xFF\xC0", 2));
    bad_frame[frame + 9] = char(7);  // seven components in a frame of three
    QByteArray no_tables = file;
    const qsizetype tables = no_tables.indexOf(QByteArray("\xFF\xDB", 2));
    no_tables[tables + 1] = char(0xEF);  // the quantisation tables become an unknown segment
    const char* const incomplete =
        "The JPEG data is incomplete (the file is truncated or damaged).";
    const char* const undecodable =
        "The JPEG data cannot be decoded: the file is truncated or damaged.";
    struct Case {
        const char* name;
        QByteArray file;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"cut in the scan", file.left(file.size() / 2), incomplete},
        {"cut in the header", file.left(200), incomplete},
        {"end marker missing", file.left(file.size() - 2), incomplete},
        {"impossible frame", bad_frame, undecodable},
        {"no quantisation tables", no_tables, undecodable},
    };
    for (const Case& c : cases) {
        try {
            decode_image_bytes(c.file);
            ADD_FAILURE() << "accepted " << c.name;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
    }
}

// Today's writer, as the encoder ran before it had a direct path.
QByteArray written_by_qt(const QImage& image, int quality) {
    QImage rgb = to_working_image(image).convertToFormat(QImage::Format_RGB888);
    rgb.setDotsPerMeterX(2835);
    rgb.setDotsPerMeterY(2835);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    EXPECT_TRUE(writer.write(rgb));
    return bytes;
}

TEST(JpegTurbo, EncodesTheBytesQtsWriterMakes) {
    const QImage translucent = test::generated(
        45, 31, [](int x, int y) { return QColor(x * 5, y * 8, 100, (x * y) & 255); });
    const std::vector<std::pair<const char*, QImage>> pictures = {
        {"textured", textured(64, 48)},
        {"odd size", textured(33, 17)},
        {"one pixel", textured(1, 1)},
        {"grey", textured(41, 23).convertToFormat(QImage::Format_Grayscale8)},
        {"translucent", translucent},
        {"several megapixels", textured(2003, 1501)},
    };
    for (const auto& [name, picture] : pictures) {
        for (const int quality : {1, 10, 50, 75, 90, 95, 96, 100}) {
            const QByteArray expected = written_by_qt(picture, quality);
            EXPECT_TRUE(encode_jpeg_directly(to_working_image(picture), quality).has_value())
                << name << " at " << quality;
            EXPECT_TRUE(encode_jpeg_at_quality(picture, quality) == expected)
                << name << " at " << quality;
        }
    }
}

// A picture decoded from a file with a profile is tagged sRGB; Qt's writer embeds the profile.
TEST(JpegTurbo, EmbedsTheColourSpacesProfileAsQtsWriterDoes) {
    for (const auto space : {QColorSpace::SRgb, QColorSpace::DisplayP3, QColorSpace::AdobeRgb}) {
        QImage tagged = textured(40, 30);
        tagged.setColorSpace(space);
        const QByteArray expected = written_by_qt(tagged, 75);
        ASSERT_TRUE(expected.contains("ICC_PROFILE"));
        EXPECT_TRUE(encode_jpeg_directly(tagged, 75).has_value()) << int(space);
        EXPECT_TRUE(encode_jpeg(tagged) == expected) << int(space);
    }
}

// A picture's texts are never written (Qt's writer would make them comments): with or without
// them the encoder writes the bytes Qt's writer makes of the bare picture, on the direct path.
TEST(JpegTurbo, WritesNoTextsAsComments) {
    const QImage plain = textured(40, 30);
    QImage commented = plain;
    commented.setText("Title", "a comment");
    QImage tagged = plain;
    tagged.setColorSpace(QColorSpace::SRgb);
    QImage commented_and_tagged = tagged;
    commented_and_tagged.setText("Title", "a comment");
    for (const auto& [picture, bare] :
         {std::pair{commented, plain}, std::pair{commented_and_tagged, tagged}}) {
        const QByteArray written = encode_jpeg(picture);
        EXPECT_FALSE(written.contains("a comment"));
        EXPECT_TRUE(written == written_by_qt(bare, 75));
        EXPECT_TRUE(encode_jpeg_directly(to_working_image(picture), 75).has_value());
    }
}

// TurboJPEG's settings in the environment would change the file. The encoder then writes Qt's
// bytes.
TEST(JpegTurbo, LeavesWhatOnlyQtWritesExactlyToQt) {
    const QImage plain = textured(40, 30);
    for (const char* name : {"TJ_OPTIMIZE", "TJ_ARITHMETIC", "TJ_RESTART", "TJ_PROGRESSIVE"}) {
        const ScopedEnvironment setting(name, "1");
        EXPECT_FALSE(encode_jpeg_directly(plain, 75).has_value()) << name;
        EXPECT_TRUE(encode_jpeg(plain) == written_by_qt(plain, 75)) << name;
    }
}

}  // namespace
}  // namespace vexlora
