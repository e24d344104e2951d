// The size a file declares, read from its header alone for every format the programs decode.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "imaging/codecs/declared_size.h"
#include "support/picture_encoders.h"

namespace vexlora {
namespace {

using test::encode_heif;
using test::encode_jxl;
using test::HeifCodec;
using test::jxl_header_claiming;
using test::with_heif_claim;

// A flat-coloured picture. Its pixel format sets the bit depth the encoders write, such as RGBA64
// for 16 bits.
QImage picture(int width, int height, QImage::Format format = QImage::Format_RGBA8888) {
    QImage image(width, height, format);
    image.fill(QColor(40, 120, 200));
    return image;
}

// Encodes in memory through Qt's image writer. A writer that produces nothing leaves the array
// empty, which the test below reports as a missing encoder.
QByteArray qt_encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Wraps the bytes in an open, read-only QBuffer, so declared_picture_size reads them as a device.
std::optional<DeclaredSize> declared_in(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return declared_picture_size(buffer);
}

TEST(DeclaredSize, EveryDecodedFormatTellsItsSizeAndDepth) {
    struct Case {
        const char* format;
        QByteArray bytes;
        QSize size;
        int bits_per_pixel;
    };
    // 8-bit pictures declare 32 bits per pixel, and 10- or 16-bit ones declare 64. Cases named as
    // turned a quarter expect width and height swapped; for example, 70×41 is declared as 41×70.
    const std::vector<Case> cases = {
        {"HEIC", encode_heif(picture(72, 40), {HeifCodec::Hevc, false}), {72, 40}, 32},
        {"AVIF", encode_heif(picture(70, 41)), {70, 41}, 32},
        {"HEIC, 10 bits",
         encode_heif(picture(66, 34, QImage::Format_RGBX64), {HeifCodec::Hevc, false, 10}),
         {66, 34},
         64},
        {"JPEG XL", encode_jxl(picture(61, 37)), {61, 37}, 32},
        {"AVIF turned a quarter",
         encode_heif(picture(70, 41), {HeifCodec::Av1, true, 8, {}, 6}),
         {41, 70},
         32},
        {"JPEG XL turned a quarter", encode_jxl(picture(61, 37), {true, 8, {}, 6}), {37, 61}, 32},
        {"JPEG XL, 16 bits", encode_jxl(picture(33, 21), {true, 16}), {33, 21}, 64},
        {"PNG", qt_encoded(picture(90, 50), "png"), {90, 50}, 32},
        {"PNG, 16 bits", qt_encoded(picture(30, 20, QImage::Format_RGBA64), "png"), {30, 20}, 64},
        {"JPEG", qt_encoded(picture(88, 44, QImage::Format_RGB32), "jpeg"), {88, 44}, 32},
        // From the header alone: these files hold no pixels of that size.
        {"AVIF declaring 8192 × 8192",
         with_heif_claim(encode_heif(picture(64, 48, QImage::Format_RGB32)), 8192, 8192),
         {8192, 8192},
         32},
        {"JPEG XL declaring 11600 × 11600", jxl_header_claiming(11600, 11600), {11600, 11600}, 32},
    };
    for (const Case& c : cases) {
        // An empty result means the encoder is missing. The case counts as a failure, not a skip.
        if (c.bytes.isEmpty()) {
            ADD_FAILURE() << c.format << ": no encoder in this build";
            continue;
        }
        const std::optional<DeclaredSize> declared = declared_in(c.bytes);
        ASSERT_TRUE(declared.has_value()) << c.format;
        EXPECT_EQ(declared->size, c.size) << c.format;
        EXPECT_EQ(declared->bits_per_pixel, c.bits_per_pixel) << c.format;
        // Computed in 64 bits: for example, 8192 × 8192 × 32 / 8 is 268,435,456 bytes.
        const qint64 pixels = qint64(c.size.width()) * c.size.height();
        EXPECT_EQ(declared->decoded_bytes(), pixels * c.bits_per_pixel / 8) << c.format;
    }
}

// Counts the bytes read from it.
class CountingBuffer : public QBuffer {
  public:
    qint64 bytes_read = 0;

  protected:
    qint64 readData(char* data, qint64 size) override {
        const qint64 read = QBuffer::readData(data, size);
        // A negative return from a failed read is not added to the count.
        bytes_read += std::max<qint64>(read, 0);
        return read;
    }
};

// Noise, so that the coded pixels are most of the file.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed, so the noise is the same on every run. The shift by 8 drops the generator's
    // low bits, which repeat with a short period.
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245U + 12345U;
            image.setPixel(x, y, state >> 8);
        }
    }
    return image;
}

TEST(DeclaredSize, OnlyTheHeaderIsRead) {
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"AVIF", encode_heif(noise(400, 300))},
        {"JPEG XL", encode_jxl(noise(400, 300))},
    };
    for (const auto& [name, bytes] : cases) {
        CountingBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const std::optional<DeclaredSize> declared = declared_picture_size(buffer);
        ASSERT_TRUE(declared.has_value()) << name;
        EXPECT_EQ(declared->size, QSize(400, 300)) << name;
        // Less than a tenth of the file read means the coded pixel data was passed over.
        EXPECT_LT(buffer.bytes_read, bytes.size() / 10) << name << " of " << bytes.size();
    }
}

TEST(DeclaredSize, AFileIsReadThroughItsPath) {
    QTemporaryDir dir;
    const std::vector<std::pair<QString, QByteArray>> files = {
        {"picture.heic", encode_heif(picture(52, 30))},
        {"picture.jxl", encode_jxl(picture(52, 30))},
        {"picture.png", qt_encoded(picture(52, 30), "png")},
    };
    for (const auto& [name, bytes] : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The path overload opens the file itself.
        const std::optional<DeclaredSize> declared = declared_picture_size(file.fileName());
        ASSERT_TRUE(declared.has_value()) << name.toStdString();
        EXPECT_EQ(declared->size, QSize(52, 30)) << name.toStdString();
    }
}

TEST(DeclaredSize, WhatTellsNoSizeIsUnknownNotZero) {
    QByteArray truncated_heif = encode_heif(picture(64, 48));
    truncated_heif.truncate(40);
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a picture at all, only words")},
        {"HEIF cut within its boxes", truncated_heif},
        {"JPEG XL signature alone", QByteArray("\xFF\x0A", 2)},
        {"PNG signature alone", QByteArray("\x89PNG\r\n\x1a\n", 8)},
    };
    for (const auto& [name, bytes] : cases) {
        // None of these inputs may produce a size, not even a zero one.
        EXPECT_FALSE(declared_in(bytes).has_value()) << name;
    }
    // A missing file and an empty device also give no value.
    EXPECT_FALSE(declared_picture_size(QStringLiteral("/nonexistent/picture.png")).has_value());
    EXPECT_FALSE(declared_picture_size(QStringLiteral("/dev/null")).has_value());
    // A default DeclaredSize has no pixels, so its decoded byte count is zero.
    EXPECT_EQ(DeclaredSize{}.decoded_bytes(), 0);
}

}  // namespace
}  // namespace vexlora
