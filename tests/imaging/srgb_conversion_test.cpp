// Pictures with an embedded colour profile come out of decoding in sRGB numbers. The expected
// values are worked out here from the colour spaces' published primaries and transfer
// functions (chromatic adaptation by Bradford to the D50 connection space, as ICC does), not
// by Qt.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "imaging/codecs/decode.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "imaging/working_image.h"
#include "support/test_helpers.h"
#include "tiff_bytes.h"

namespace vexlora {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Vector = std::array<double, 3>;

Matrix product(const Matrix& a, const Matrix& b) {
    Matrix result{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                result[i][j] += a[i][k] * b[k][j];
    return result;
}

Vector product(const Matrix& a, const Vector& v) {
    Vector result{};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            result[i] += a[i][k] * v[k];
    return result;
}

Matrix inverse(const Matrix& m) {
    const double a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2],
                 g = m[2][0], h = m[2][1], i = m[2][2];
    const double A = e * i - f * h, B = f * g - d * i, C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    return Matrix{{{A / det, (c * h - b * i) / det, (b * f - c * e) / det},
                   {B / det, (a * i - c * g) / det, (c * d - a * f) / det},
                   {C / det, (b * g - a * h) / det, (a * e - b * d) / det}}};
}

Vector xyz_of(double x, double y) {
    return Vector{x / y, 1.0, (1 - x - y) / y};
}

struct Primaries {
    double rx, ry, gx, gy, bx, by, wx, wy;
};

// RGB to XYZ under the space's own white, then adapted to D50.
Matrix to_d50_xyz(const Primaries& p) {
    const Vector r = xyz_of(p.rx, p.ry), g = xyz_of(p.gx, p.gy), b = xyz_of(p.bx, p.by);
    const Vector white = xyz_of(p.wx, p.wy);
    Matrix m{{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
    const Vector scale = product(inverse(m), white);
    for (auto& row : m)
        for (int j = 0; j < 3; ++j)
            row[j] *= scale[j];
    const Matrix bradford{
        {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const Vector from = product(bradford, white);
    const Vector to = product(bradford, Vector{0.96422, 1.0, 0.82521});
    const Matrix gains{{{to[0] / from[0], 0, 0}, {0, to[1] / from[1], 0}, {0, 0, to[2] / from[2]}}};
    return product(inverse(bradford), product(gains, product(bradford, m)));
}

const Primaries SRGB{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};

double srgb_to_linear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double linear_to_srgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

double adobe_to_linear(double v) {
    return std::pow(v, 563.0 / 256.0);
}

double prophoto_to_linear(double v) {
    return v < 16.0 / 512.0 ? v / 16.0 : std::pow(v, 1.8);
}

struct Space {
    const char* name;
    QColorSpace::NamedColorSpace qt_name;
    Primaries primaries;
    double (*to_linear)(double);
};

const Space SPACES[] = {
    {"Display P3",
     QColorSpace::DisplayP3,
     {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290},
     srgb_to_linear},
    {"Adobe RGB",
     QColorSpace::AdobeRgb,
     {0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290},
     adobe_to_linear},
    {"ProPhoto",
     QColorSpace::ProPhotoRgb,
     {0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001, 0.3457, 0.3585},
     prophoto_to_linear},
};

// One pixel's colour channels (0..1) in the space, as 8-bit sRGB.
std::array<int, 3> reference_srgb(const Space& space, const Vector& encoded) {
    const Matrix to_srgb = product(inverse(to_d50_xyz(SRGB)), to_d50_xyz(space.primaries));
    const Vector linear{space.to_linear(encoded[0]), space.to_linear(encoded[1]),
                        space.to_linear(encoded[2])};
    const Vector out = product(to_srgb, linear);
    std::array<int, 3> levels{};
    for (int c = 0; c < 3; ++c) {
        levels[c] = int(std::lround(linear_to_srgb(out[c]) * 255));
    }
    return levels;
}

// Random colours over the whole cube, every channel's extremes included, alpha varying.
QImage random_picture(QImage::Format format, unsigned seed) {
    QImage image(48, 32, format);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgba64 colour = QRgba64::fromRgba64(random(), random(), random(), 65535);
            if (x == 0) {
                colour = QRgba64::fromRgba64(y % 2 ? 65535 : 0, 0, y % 3 ? 0 : 65535, 65535);
            }
            colour.setAlpha(quint16((x * 1361 + y * 257) % 65536));
            image.setPixelColor(x, y, QColor::fromRgba64(colour));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// The file's own numbers, as Qt reads them without any conversion.
QImage plain_decoded(const QByteArray& bytes) {
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGBA64);
}

struct ProfiledCase {
    const Space* space;
    const char* format;
    QImage::Format source_format;  // 16 bits per channel where the format can hold them
};

class ProfiledPicture : public ::testing::TestWithParam<ProfiledCase> {};

TEST_P(ProfiledPicture, IsConvertedToSrgbWithinTwoLevelsAndKeepsItsAlpha) {
    const ProfiledCase& c = GetParam();
    QImage source = random_picture(c.source_format, 11);
    source.setColorSpace(QColorSpace(c.space->qt_name));
    const QByteArray bytes = encoded(source, c.format);
    const QImage file_numbers = plain_decoded(bytes);
    ASSERT_EQ(QImage::fromData(bytes).colorSpace(), QColorSpace(c.space->qt_name));

    const QImage loaded = decode_image_bytes(bytes);
    ASSERT_EQ(loaded.format(), WORKING_FORMAT);
    EXPECT_EQ(loaded.colorSpace(), QColorSpace(QColorSpace::SRgb));
    const bool has_alpha = file_numbers.hasAlphaChannel() && QByteArray(c.format) == "png";
    int worst = 0;
    int beyond_one = 0;
    for (int y = 0; y < loaded.height(); ++y) {
        for (int x = 0; x < loaded.width(); ++x) {
            const QRgba64 in = file_numbers.pixelColor(x, y).rgba64();
            const auto expected = reference_srgb(
                *c.space, Vector{in.red() / 65535.0, in.green() / 65535.0, in.blue() / 65535.0});
            const uchar* out = loaded.constScanLine(y) + 4 * x;
            for (int k = 0; k < 3; ++k) {
                const int difference = std::abs(int(out[k]) - expected[k]);
                worst = std::max(worst, difference);
                beyond_one += difference > 1;
            }
            ASSERT_EQ(out[3], has_alpha ? in.toArgb32() >> 24 : 255u) << x << "," << y;
        }
    }
    // Qt's single-precision matrices are off by a level or two only where a colour outside
    // sRGB's gamut nearly cancels to 0 in one channel (ProPhoto's blue primary sits at y =
    // 0.0001); converting after a reduction to 8 bits would be off by 7 and more.
    EXPECT_LE(worst, 2) << c.space->name << " " << c.format;
    EXPECT_LE(beyond_one, loaded.width() * loaded.height() * 3 / 200) << c.space->name;
}

std::vector<ProfiledCase> profiled_cases() {
    std::vector<ProfiledCase> cases;
    for (const Space& space : SPACES) {
        cases.push_back({&space, "png", QImage::Format_ARGB32});
        cases.push_back({&space, "png", QImage::Format_RGBA64});  // a 16-bit PNG
        cases.push_back({&space, "jpeg", QImage::Format_RGB32});
        cases.push_back({&space, "tiff", QImage::Format_RGB32});
        cases.push_back({&space, "webp", QImage::Format_RGB32});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Spaces, ProfiledPicture, ::testing::ValuesIn(profiled_cases()),
                         [](const ::testing::TestParamInfo<ProfiledCase>& info) {
                             std::string name = info.param.space->name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             const bool wide = info.param.source_format == QImage::Format_RGBA64;
                             return name + "_" + info.param.format + (wide ? "16" : "8");
                         });

quint32 png_crc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void append_u32(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(value >> shift));
}

// The PNG with one more chunk right after its header.
QByteArray with_chunk(const QByteArray& png, const QByteArray& type, const QByteArray& data) {
    QByteArray chunk;
    append_u32(chunk, quint32(data.size()));
    chunk.append(type).append(data);
    append_u32(chunk, png_crc(type + data));
    constexpr qsizetype AFTER_HEADER = 8 + 25;
    return png.left(AFTER_HEADER) + chunk + png.mid(AFTER_HEADER);
}

QByteArray u32_bytes(quint32 value) {
    QByteArray out;
    append_u32(out, value);
    return out;
}

// Files that say nothing of colour, declare sRGB, or carry only a PNG's bare gamma (no
// profile; Qt makes a gamma-2.2 colour space of it) keep their pixels byte for byte, and what
// we write from them declares nothing but sRGB.
TEST(UnprofiledPicture, KeepsItsPixelsByteForByte) {
    const QImage source = random_picture(QImage::Format_ARGB32, 5);
    QImage declared_srgb = source;
    declared_srgb.setColorSpace(QColorSpace(QColorSpace::SRgb));
    const QByteArray png = encoded(source, "png");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool tagged_srgb;
    };
    const Case cases[] = {
        {"png", png, false},
        {"jpeg", encoded(source.convertToFormat(QImage::Format_RGB32), "jpeg"), false},
        {"bmp", encoded(source, "bmp"), false},
        {"png with sRGB profile", encoded(declared_srgb, "png"), true},
        {"png with gAMA", with_chunk(png, "gAMA", u32_bytes(45455)), true},
        {"png with gAMA and cHRM",
         with_chunk(with_chunk(png, "gAMA", u32_bytes(45455)), "cHRM",
                    u32_bytes(31270) + u32_bytes(32900) + u32_bytes(64000) + u32_bytes(33000) +
                        u32_bytes(30000) + u32_bytes(60000) + u32_bytes(15000) + u32_bytes(6000)),
         true},
    };
    for (const Case& c : cases) {
        const QImage expected = QImage::fromData(c.bytes).convertToFormat(WORKING_FORMAT);
        ASSERT_FALSE(expected.isNull()) << c.name;
        const QImage loaded = decode_image_bytes(c.bytes);
        ASSERT_EQ(loaded.size(), expected.size()) << c.name;
        for (int y = 0; y < loaded.height(); ++y) {
            ASSERT_EQ(0, std::memcmp(loaded.constScanLine(y), expected.constScanLine(y),
                                     size_t(loaded.width()) * 4))
                << c.name << " row " << y;
        }
        EXPECT_EQ(loaded.colorSpace().isValid(), c.tagged_srgb) << c.name;
        if (c.tagged_srgb) {
            EXPECT_EQ(loaded.colorSpace(), QColorSpace(QColorSpace::SRgb)) << c.name;
        }
    }
}

// A converted picture is written as sRGB: Qt's JPEG writer embeds the image's colour space, so
// it must be sRGB (or none), never the profile the file came with; our PNG writes none.
TEST(ProfiledPicture, IsWrittenAsSrgb) {
    QImage source = random_picture(QImage::Format_RGB32, 3);
    source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage loaded = decode_image_bytes(encoded(source, "jpeg"));
    const QColorSpace written = QImage::fromData(encode_jpeg(loaded)).colorSpace();
    EXPECT_TRUE(!written.isValid() || written == QColorSpace(QColorSpace::SRgb));
    EXPECT_FALSE(encode_png(loaded).contains("iCCP"));
}

// A grey ICC profile: a gamma curve under the D50 white. `space` names another data colour
// space in its header for a profile whose tags do not fit it.
QByteArray grey_profile(double gamma, const char* space = "GRAY") {
    const auto s15 = [](double v) { return u32_bytes(quint32(std::lround(v * 65536))); };
    const QByteArray white = QByteArray("XYZ \0\0\0\0", 8) + s15(0.9642) + s15(1.0) + s15(0.8249);
    QByteArray curve = QByteArray("curv\0\0\0\0", 8) + u32_bytes(1);
    curve.append(char(std::lround(gamma * 256) >> 8)).append(char(std::lround(gamma * 256)));
    curve.append(QByteArray(2, '\0'));
    const QByteArray description =
        QByteArray("desc\0\0\0\0", 8) + u32_bytes(5) + QByteArray("grey\0\0\0\0", 8);
    const std::pair<const char*, QByteArray> tags[] = {
        {"desc", description}, {"wtpt", white}, {"kTRC", curve}};

    QByteArray header = u32_bytes(0) + u32_bytes(0) + u32_bytes(0x02100000);
    header.append("mntr").append(space, 4).append("XYZ ");
    header.append(QByteArray(12, '\0')).append("acsp").append(QByteArray(24, '\0'));
    header.append(u32_bytes(0)).append(s15(0.9642)).append(s15(1.0)).append(s15(0.8249));
    header = header.leftJustified(128, '\0');
    QByteArray table = u32_bytes(std::size(tags));
    QByteArray data;
    for (const auto& [signature, bytes] : tags) {
        const quint32 offset = quint32(128 + 4 + 12 * std::size(tags) + data.size());
        table.append(signature).append(u32_bytes(offset)).append(u32_bytes(bytes.size()));
        data.append(bytes);
    }
    QByteArray profile = header + table + data;
    const QByteArray size = u32_bytes(quint32(profile.size()));
    profile.replace(0, 4, size);
    return profile;
}

// The JPEG with a profile in an APP2 segment after its start: Qt's writer embeds none in a grey
// JPEG.
QByteArray with_jpeg_profile(const QByteArray& jpeg, const QByteArray& profile) {
    const QByteArray payload = QByteArray("ICC_PROFILE\0\x01\x01", 14) + profile;
    QByteArray segment("\xFF\xE2", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

QImage with_space(QImage image, const QColorSpace& space) {
    image.setColorSpace(space);
    return image;
}

QImage grey_ramp(QImage::Format format) {
    QImage image(32, 8, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int level = x * 8 + y;
            image.setPixelColor(x, y, QColor(level, level, level));
        }
    }
    return image;
}

// An 8-bit grey with alpha TIFF holding the grey ramp: Qt's writer makes RGBA of it.
QByteArray grey_alpha_tiff(const QByteArray& profile) {
    test::TiffLayout layout;
    layout.width = 32;
    layout.height = 8;
    layout.samples = 2;
    layout.extra_samples = 2;
    layout.icc_profile = profile;
    QByteArray pixels;
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            pixels.append(char(x * 8 + y)).append('\xff');
        }
    }
    return test::tiff_file(layout, pixels);
}

// A CMYK TIFF whose every pixel is a 25% grey of black ink alone.
QByteArray cmyk_tiff(const QByteArray& profile) {
    test::TiffLayout layout;
    layout.samples = 4;
    layout.photometric = 5;
    layout.icc_profile = profile;
    QByteArray pixels;
    for (int i = 0; i < layout.width * layout.height; ++i) {
        pixels.append(QByteArray("\0\0\0\x40", 4));
    }
    return test::tiff_file(layout, pixels);
}

// A profile made for another colour model than the pixels' (grey on RGB, RGB on grey, CMYK on
// RGB, RGB on CMYK) is ignored: the pixels are kept as the file holds them, as a PNG's are
// (libpng drops such a profile), and declare nothing but sRGB. Applied, a linear grey profile makes
// an RGB picture some 60 levels lighter.
TEST(MismatchedProfile, IsIgnoredAndThePixelsKept) {
    const QColorSpace linear_grey = QColorSpace::fromIccProfile(grey_profile(1.0));
    ASSERT_TRUE(linear_grey.isValid());
    const QColorSpace prophoto(QColorSpace::ProPhotoRgb);
    const QImage colours = random_picture(QImage::Format_RGB32, 17);
    const QImage greys = grey_ramp(QImage::Format_Grayscale8);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"grey profile on an RGB JPEG", encoded(with_space(colours, linear_grey), "jpeg")},
        {"grey profile on an RGB WebP", encoded(with_space(colours, linear_grey), "webp")},
        {"grey profile on an RGB TIFF", encoded(with_space(colours, linear_grey), "tiff")},
        {"grey profile on an RGB PNG", encoded(with_space(colours, linear_grey), "png")},
        {"RGB profile on a grey TIFF", encoded(with_space(greys, prophoto), "tiff")},
        {"RGB profile on a grey JPEG",
         with_jpeg_profile(encoded(greys, "jpeg"), prophoto.iccProfile())},
        {"RGB profile on a grey PNG", encoded(with_space(greys, prophoto), "png")},
        {"RGB profile on a CMYK TIFF", cmyk_tiff(prophoto.iccProfile())},
        {"CMYK profile on an RGB JPEG",
         with_jpeg_profile(encoded(colours, "jpeg"), grey_profile(1.0, "CMYK"))},
    };
    for (const auto& c : cases) {
        const QImage file_numbers = QImage::fromData(c.bytes).convertToFormat(WORKING_FORMAT);
        ASSERT_FALSE(file_numbers.isNull()) << c.what;
        const QImage loaded = decode_image_bytes(c.bytes);
        ASSERT_EQ(loaded.size(), file_numbers.size()) << c.what;
        EXPECT_EQ(test::max_rgb_difference(loaded, file_numbers), 0) << c.what;
        EXPECT_TRUE(!loaded.colorSpace().isValid() ||
                    loaded.colorSpace() == QColorSpace(QColorSpace::SRgb))
            << c.what;
    }
}

// A grey picture with a grey profile is still converted, whether the reader hands it over as
// grey or, with alpha, as RGB: a linear grey of level v shows as sRGB's encoding of v / 255.
TEST(MatchingGreyProfile, IsConverted) {
    const QByteArray linear_grey = grey_profile(1.0);
    const QImage greys = grey_ramp(QImage::Format_Grayscale8);
    const QImage profiled = with_space(greys, QColorSpace::fromIccProfile(linear_grey));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"grey TIFF", encoded(profiled, "tiff")},
        {"grey PNG", encoded(profiled, "png")},
        {"grey JPEG", with_jpeg_profile(encoded(greys, "jpeg"), linear_grey)},
        {"grey with alpha TIFF", grey_alpha_tiff(linear_grey)},
    };
    for (const auto& c : cases) {
        const QImage file_numbers = QImage::fromData(c.bytes).convertToFormat(WORKING_FORMAT);
        const QImage loaded = decode_image_bytes(c.bytes);
        ASSERT_EQ(loaded.size(), greys.size()) << c.what;
        int worst = 0;
        for (int y = 0; y < loaded.height(); ++y) {
            for (int x = 0; x < loaded.width(); ++x) {
                const int stored = test::channel(file_numbers, x, y, 0);
                const int expected = int(std::lround(linear_to_srgb(stored / 255.0) * 255));
                for (int k = 0; k < 3; ++k) {
                    worst = std::max(worst, std::abs(test::channel(loaded, x, y, k) - expected));
                }
            }
        }
        EXPECT_LE(worst, 1) << c.what;
        EXPECT_EQ(loaded.colorSpace(), QColorSpace(QColorSpace::SRgb)) << c.what;
    }
}

}  // namespace
}  // namespace vexlora
