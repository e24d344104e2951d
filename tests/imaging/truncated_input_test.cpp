/*
 * Checks how decoding treats input that is cut short, damaged, too large, not a regular file or
 * met by a memory shortage. Helpers build samples in many formats, some through Qt's writer and
 * some byte by byte: a JPEG with an EXIF thumbnail, a GIF packed without a compressor, PNGs with
 * chosen headers and chunks, a GIF with a huge screen and a TGA. Tests cut or alter these, pass
 * them to decode_image_bytes or decode_image_file, and check that each is refused and what its
 * message says. Standard error is captured to keep the libraries' own output off it.
 */
#include <gtest/gtest.h>

#include <zlib.h>
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <string>
#include <vector>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/ico.h"
#include "imaging/working_image.h"
#include "support/fixtures.h"
#include "support/memory_shortage.h"
#include "support/test_helpers.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vexlora {
namespace {

// Encodes through Qt's writer into memory. A failed write is recorded as a test failure, but
// whatever bytes were written are still returned.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

QByteArray progressive_jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);  // several scans, tables between them
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

void append_u16be(QByteArray& out, int value) {
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

void append_u16le(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Written as two little-endian halves, low half first, so the 32-bit value is little-endian as a
// whole.
void append_u32le(QByteArray& out, quint32 value) {
    append_u16le(out, int(value & 0xFFFF));
    append_u16le(out, int(value >> 16));
}

// A camera-like JPEG: an APP1 EXIF segment right after the start marker holding a small JPEG
// thumbnail (with its own scan and end marker) in IFD1, then the main image.
QByteArray jpeg_with_exif_thumbnail() {
    // The thumbnail carries its own end marker, so a check that only looks for an end marker
    // anywhere in the file would be satisfied by it even when the main image is cut.
    const QByteArray thumbnail = encoded(test::noisy_picture(16, 12, 3), "jpeg");
    const QByteArray main = encoded(test::noisy_picture(96, 80, 5), "jpeg");
    // Offsets are counted from this TIFF header. IFD0 sits at 8 and holds a 2-byte count and a
    // 4-byte next pointer, so IFD1 starts at 14. Its 2 entries of 12 bytes plus its pointer put
    // the thumbnail at 14 + 2 + 24 + 4 = 44.
    QByteArray tiff("II*\0", 4);
    append_u32le(tiff, 8);   // IFD0
    append_u16le(tiff, 0);   // no entries
    append_u32le(tiff, 14);  // IFD1
    append_u16le(tiff, 2);
    const quint32 thumbnail_at = 14 + 2 + 2 * 12 + 4;
    for (const auto& [tag, value] : {std::pair<int, quint32>{0x0201, thumbnail_at},
                                     std::pair<int, quint32>{0x0202, quint32(thumbnail.size())}}) {
        append_u16le(tiff, tag);
        append_u16le(tiff, 4);  // LONG
        append_u32le(tiff, 1);
        append_u32le(tiff, value);
    }
    append_u32le(tiff, 0);
    tiff.append(thumbnail);
    QByteArray app1("Exif\0\0", 6);
    app1.append(tiff);
    QByteArray file("\xFF\xD8\xFF\xE1", 4);
    // The segment length counts its own two bytes plus the payload, but not the marker.
    append_u16be(file, int(app1.size()) + 2);
    file.append(app1);
    // Dropping the main image's FF D8 leaves the file with a single start marker, ahead of the
    // APP1 segment.
    file.append(main.mid(2));  // the main image without its own start marker
    return file;
}

// A 64 × 48 GIF with a global palette; the LZW codes stay 9 bits wide by a clear code every
// 200 pixels, so it is written without a compressor.
QByteArray small_gif() {
    constexpr int W = 64, H = 48;
    QByteArray out("GIF89a", 6);
    append_u16le(out, W);
    append_u16le(out, H);
    // 0xF7 sets the global colour table flag and a table size of 2^(7+1) = 256 entries, followed
    // by background index 0 and aspect 0.
    out.append(char(0xF7)).append(char(0)).append(char(0));
    for (int c = 0; c < 256; ++c) {
        out.append(char(c)).append(char(255 - c)).append(char(c * 7 % 256));
    }
    out.append(',');
    append_u16le(out, 0);
    append_u16le(out, 0);
    append_u16le(out, W);
    append_u16le(out, H);
    // No local palette; a minimum code size of 8 gives 9-bit codes, with 256 as the clear code and
    // 257 as the end code.
    out.append(char(0)).append(char(8));
    std::vector<int> codes;
    for (int i = 0; i < W * H; ++i) {
        // Each code after a clear adds one table entry from 258 upward. After 200 codes the next
        // entry is at most 457, below 512, so the width never has to grow to 10 bits.
        if (i % 200 == 0) {
            codes.push_back(256);
        }
        codes.push_back((i % W * 4 + i / W) % 256);
    }
    codes.push_back(257);
    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    for (const int code : codes) {
        // GIF packs codes least significant bit first; each full byte is emitted and shifted out,
        // and up to 7 bits carry over.
        bits |= quint32(code) << count;
        count += 9;
        for (; count >= 8; count -= 8, bits >>= 8) {
            packed.append(char(bits & 0xFF));
        }
    }
    // Flushes the last partial byte, its high bits zero.
    if (count > 0) {
        packed.append(char(bits & 0xFF));
    }
    // The data goes in sub-blocks of at most 255 bytes, each preceded by its length.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    // A zero-length block ends the image data, and ';' ends the file.
    out.append(char(0)).append(';');
    return out;
}

struct Sample {
    const char* name;
    QByteArray bytes;
};

std::vector<Sample> samples() {
    const QImage photo = test::noisy_picture(64, 48);
    // Formats that cannot hold alpha get the opaque copy; encode_bmp and encode_ico write the
    // alpha-carrying BMP and ICO.
    QImage opaque = photo.convertToFormat(QImage::Format_RGB32);
    return {{"png", encoded(photo, "png")},
            {"jpeg", encoded(opaque, "jpeg")},
            {"jpeg with EXIF thumbnail", jpeg_with_exif_thumbnail()},
            {"progressive jpeg", progressive_jpeg(opaque)},
            {"bmp 24-bit", encoded(opaque, "bmp")},
            {"bmp 32-bit with alpha", encode_bmp(photo)},
            {"gif", small_gif()},
            {"webp", encoded(photo, "webp")},
            {"tiff", encoded(photo, "tiff")},
            {"ppm", encoded(opaque, "ppm")},
            {"xbm", encoded(opaque, "xbm")},
            {"ico", encode_ico(photo)}};
}

TEST(TruncatedInput, WholeSamplesDecode) {
    for (const Sample& sample : samples()) {
        EXPECT_NO_THROW(decode_image_bytes(sample.bytes)) << sample.name;
    }
}

TEST(TruncatedInput, EveryFormatRefusesAFileCutShort) {
    for (const Sample& sample : samples()) {
        // Three cut points per sample; for example, a 1000-byte file is cut to 500, 800 and 970
        // bytes.
        for (const double kept : {0.5, 0.8, 0.97}) {
            const QByteArray cut = sample.bytes.left(qsizetype(sample.bytes.size() * kept));
            EXPECT_ANY_THROW(decode_image_bytes(cut)) << sample.name << " cut to " << kept;
        }
    }
}

TEST(TruncatedInput, MessageSaysTheDataIsIncomplete) {
    const QByteArray jpeg = jpeg_with_exif_thumbnail();
    try {
        // Dropping the last 200 bytes cuts into the main image's data, after the thumbnail's
        // complete end marker.
        decode_image_bytes(jpeg.left(jpeg.size() - 200));
        FAIL() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("incomplete"), std::string::npos) << error.what();
    }
}

QByteArray png_chunk(const char* type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    // The length field counts only the data, while the CRC, from zlib's crc32, covers the type and
    // the data.
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
        crc.data());
    return chunk + crc;
}

// A PNG header claiming 16-bit RGBA of the given size, with one row of pixel data.
QByteArray png_claiming(int width, int height) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 16;  // bits per channel
    header[9] = 6;   // RGBA
    // One filter byte plus 8 bytes per pixel (four 16-bit channels), but only a single row, so the
    // claimed size must be refused before any pixel data is needed.
    const QByteArray row(1 + width * 8, '\0');
    QByteArray packed(int(compressBound(uLong(row.size()))), '\0');
    uLongf packed_size = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
             reinterpret_cast<const Bytef*>(row.constData()), uLong(row.size()));
    packed.resize(qsizetype(packed_size));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", packed) + png_chunk("IEND", QByteArray());
}

// As with libpng, a damaged ancillary chunk is passed over; a damaged critical one is refused.
TEST(TruncatedInput, PngChecksumsCountForCriticalChunksOnly) {
    const QByteArray png = encoded(test::noisy_picture(16, 12), "png");
    // The 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC bytes make 25.
    constexpr int AFTER_HEADER = 8 + 25;
    QByteArray text = png_chunk("tEXt", QByteArray("Comment\0hello", 13));
    // Flipping the last CRC byte damages only the ancillary text chunk, which must be passed over.
    text[text.size() - 1] = char(text[text.size() - 1] ^ 0x55);
    EXPECT_NO_THROW(decode_image_bytes(png.left(AFTER_HEADER) + text + png.mid(AFTER_HEADER)));
    QByteArray damaged = png;
    // Ten bytes past the "IDAT" type lands six bytes into its data, so the critical chunk's CRC no
    // longer matches.
    const qsizetype pixels = png.indexOf("IDAT") + 10;
    damaged[pixels] = char(damaged[pixels] ^ 0x55);
    EXPECT_THROW(decode_image_bytes(damaged), std::runtime_error);
}

// A GIF whose logical screen is 65535 × 65535, with one 1 × 1 frame.
QByteArray gif_with_huge_screen() {
    QByteArray out("GIF89a", 6);
    append_u16le(out, 65535);
    append_u16le(out, 65535);
    // 0x80 sets a global table of 2 entries, black then white, with background index 0 and aspect
    // 0.
    out.append(char(0x80)).append(char(0)).append(char(0));
    out.append(QByteArray("\0\0\0\xff\xff\xff", 6));
    out.append(',');
    for (const int value : {0, 0, 1, 1}) {
        append_u16le(out, value);
    }
    // No local table, then a minimum code size of 2, one 2-byte data block, the zero terminator
    // and the trailer.
    out.append(char(0)).append(QByteArray("\x02\x02\x44\x01\x00;", 6));
    return out;
}

// An uncompressed 24-bit TGA of 64 × 48.
QByteArray tga_picture() {
    QByteArray out(18, '\0');
    // Image type 2 is uncompressed true colour. Width and height sit little-endian at 12 and 14,
    // and byte 16 holds 24 bits per pixel.
    out[2] = 2;
    qToLittleEndian<quint16>(64, out.data() + 12);
    qToLittleEndian<quint16>(48, out.data() + 14);
    out[16] = 24;
    for (int i = 0; i < 64 * 48 * 3; ++i) {
        out.append(char(i * 7));
    }
    return out;
}

QByteArray half(const QByteArray& bytes) {
    return bytes.left(bytes.size() / 2);
}

// Each failure says why, and the libraries' own lines (libpng's, libtiff's, QBuffer's, Qt's
// image reader's) stay off standard error.
TEST(DecodeFailure, SaysWhyAndKeepsLibraryNoiseOffStandardError) {
    const QImage photo = test::noisy_picture(64, 48);
    const QImage opaque = photo.convertToFormat(QImage::Format_RGB32);
    const struct {
        const char* what;
        QByteArray bytes;
        std::vector<const char*> expected;
    } cases[] = {
        {"16-bit 12000 × 12000 PNG",
         png_claiming(12000, 12000),
         {"12000 × 12000", "1099 MB", "1024 MB"}},
        {"GIF with a 65535 × 65535 screen", gif_with_huge_screen(), {"65535 × 65535", "1024 MB"}},
        {"truncated PNG", half(encoded(photo, "png")), {"PNG", "truncated or damaged"}},
        {"truncated WebP", half(encoded(photo, "webp")), {"truncated or damaged"}},
        {"truncated TIFF", half(encoded(photo, "tiff")), {"truncated or damaged"}},
        {"truncated PPM", half(encoded(opaque, "ppm")), {"truncated or damaged"}},
        {"truncated TGA", half(tga_picture()), {"truncated or damaged"}},
        {"text", "plain words", {"not a picture in a format this editor can read"}},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        std::string message;
        try {
            // An input that decodes without throwing leaves the message empty, so each expected
            // part fails to match.
            decode_image_bytes(c.bytes);
        } catch (const std::exception& error) {
            message = error.what();
        }
        const std::string noise = ::testing::internal::GetCapturedStderr();
        for (const char* part : c.expected) {
            EXPECT_NE(message.find(part), std::string::npos) << c.what << ": " << message;
        }
        EXPECT_EQ(noise, "") << c.what;
    }
}

TEST(TruncatedInput, JpegWithoutItsLastByteIsRefused) {
    const QByteArray jpeg = jpeg_with_exif_thumbnail();
    // Only the second byte of the final end marker is removed.
    EXPECT_ANY_THROW(decode_image_bytes(jpeg.left(jpeg.size() - 1)));
}

TEST(SpecialInput, NonRegularFilesAreRefusedWithoutBlocking) {
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening the pipe would wait for a writer for ever; the test would hang, not fail.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")}) {
        try {
            decode_image_file(path);
            ADD_FAILURE() << "accepted " << path.toStdString();
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos)
                << error.what();
        }
    }
#else
    GTEST_SKIP() << "no FIFOs or devices here";
#endif
}

TEST(SpecialInput, FilesBeyondTheLimitAreRefusedBeforeReading) {
    QTemporaryDir dir;
    QFile file(dir.filePath("huge.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte past the limit in MB, so the refusal must come from the file's size alone.
    ASSERT_TRUE(file.resize(qint64(ALLOCATION_LIMIT_MB) * 1024 * 1024 + 1));  // sparse
    file.close();
    try {
        decode_image_file(file.fileName());
        FAIL() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("1024 MB"), std::string::npos) << error.what();
    }
}

TEST(OutOfMemory, MessagesNameThePictureSize) {
    const QByteArray bmp =
        encoded(test::solid(5, 3, Qt::red).convertToFormat(QImage::Format_RGB32), "bmp");
    const QImage picture = test::solid(6, 4, Qt::blue);
    // The simulated shortage lasts the whole loop; each case must throw bad_alloc whose message
    // names the picture's dimensions.
    const test::SimulatedMemoryShortage shortage;
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* expected;
    };
    const Case cases[] = {
        {"allocation", [] { allocate_working_image(4000, 3000); },
         "Not enough memory for a 4000 × 3000 picture."},
        {"decoding", [&] { decode_image_bytes(bmp); }, "Not enough memory for a 5 × 3 picture."},
        {"conversion", [&] { to_working_image(picture.convertToFormat(QImage::Format_ARGB32)); },
         "Not enough memory for a 6 × 4 picture."},
    };
    for (const Case& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << c.what << " succeeded";
        } catch (const std::bad_alloc& error) {
            EXPECT_STREQ(error.what(), c.expected) << c.what;
        }
    }
}

}  // namespace
}  // namespace vexlora
