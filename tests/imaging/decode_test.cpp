/*
 * Checks the decoding entry points decode_image_file and decode_image_bytes: every picture they
 * accept comes out in WORKING_FORMAT with straight alpha, and each input they refuse raises an
 * exception with a non-empty message. The helpers build inputs in memory: Qt-encoded pictures,
 * gzip streams, SVG text, multi-entry icon containers and TIFF strips through test::tiff_file. The
 * fixtures helpers write those bytes into a fresh QTemporaryDir for each test. The SVG test also
 * runs a watchdog thread per case that opens a FIFO for writing if decoding has not finished
 * within two seconds, so a decoder that opened the FIFO fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <zlib.h>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "imaging/codecs/decode.h"
#include "imaging/working_image.h"
#include "support/fixtures.h"
#include "tiff_bytes.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexlora {
namespace {

using test::data_path;

// One parameterised case: a fixture file found through data_path, a column x on row 0, and the
// colour that pixel must have once decoded.
struct ConversionCase {
    const char* file;
    int x;
    QColor expected;  // RGBA after loading
};

class DecodeConversion : public ::testing::TestWithParam<ConversionCase> {};

// The format is asserted first so that pixelColor is only read from a working-format image;
// comparing rgba() checks all four channels as one packed value.
TEST_P(DecodeConversion, ConvertsToStraightRgba) {
    const ConversionCase& c = GetParam();
    const QImage image = decode_image_file(data_path(c.file));
    ASSERT_EQ(image.format(), WORKING_FORMAT);
    EXPECT_EQ(image.pixelColor(c.x, 0).rgba(), c.expected.rgba()) << c.file << " x=" << c.x;
}

// Fully transparent pixels must keep their colour channels, as (255, 0, 0, 0) and (10, 20, 30, 0)
// show, so no premultiplication happens. The 16-bit grey file maps black, mid and full grey to 0,
// 128 and 255.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeConversion,
    ::testing::Values(ConversionCase{"palette_transparent.png", 0, QColor(255, 0, 0, 0)},
                      ConversionCase{"palette_transparent.png", 1, QColor(0, 255, 0, 255)},
                      ConversionCase{"rgb_transparent_colour.png", 0, QColor(10, 20, 30, 0)},
                      ConversionCase{"rgb_transparent_colour.png", 1, QColor(200, 100, 50, 255)},
                      ConversionCase{"grey8.png", 1, QColor(200, 200, 200, 255)},
                      ConversionCase{"grey16.png", 0, QColor(0, 0, 0, 255)},
                      ConversionCase{"grey16.png", 1, QColor(128, 128, 128, 255)},
                      ConversionCase{"grey16.png", 2, QColor(255, 255, 255, 255)},
                      ConversionCase{"rgba16.png", 0, QColor(255, 128, 0, 128)}));

// Files written here: the format is found by content, not by the name, and a picture without
// alpha comes out opaque.
TEST(Decode, WrittenFilesByContentWithFullAlphaWhenOpaque) {
    // name is the file name on disk, format is what the writer really encodes, and the colour
    // fills the whole picture.
    struct Case {
        const char* name;
        const char* format;
        QSize size;
        QColor colour;
    };
    // The first and third names claim a different format from the one written, so a decoder that
    // went by the extension would fail them.
    const Case cases[] = {
        {"actually_png.jpg", "png", QSize(3, 2), QColor(1, 2, 3)},
        {"p.bmp", "bmp", QSize(4, 4), QColor(9, 8, 7)},
        {"actually_bmp.png", "bmp", QSize(2, 5), QColor(200, 100, 0)},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = test::write_image(
            dir, c.name, test::solid(c.size.width(), c.size.height(), c.colour), c.format);
        const QImage image = decode_image_file(path);
        ASSERT_EQ(image.format(), WORKING_FORMAT) << c.name;
        EXPECT_EQ(image.size(), c.size) << c.name;
        // The expected colour is rebuilt with alpha 255 explicitly, so the check also holds if a
        // case colour had carried alpha.
        EXPECT_EQ(image.pixelColor(c.size.width() / 2, c.size.height() / 2).rgba(),
                  QColor(c.colour.red(), c.colour.green(), c.colour.blue(), 255).rgba())
            << c.name;
    }
}

// Encodes image into an in-memory byte array in the named Qt format; the writer's result is not
// checked, so the caller gets whatever bytes were written.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// Each path must be refused: plain text, an empty file, the first half of a PNG and of a JPEG, a
// PDF header, the directory itself, a file that does not exist, and a fixture claiming huge
// dimensions.
TEST(Decode, RefusesBadInputWithAMessage) {
    QTemporaryDir dir;
    const QImage photo =
        test::generated(64, 48, [](int x, int y) { return QColor(x * 4, y * 5, 90); });
    const QByteArray png = encoded(photo, "png");
    const QByteArray jpeg = encoded(photo, "jpeg");
    const std::vector<QString> paths = {
        test::write_bytes(dir, "notes.txt", "just some text, not a picture\n"),
        test::write_bytes(dir, "empty.png", QByteArray()),
        test::write_bytes(dir, "cut.png", png.left(png.size() / 2)),
        test::write_bytes(dir, "cut.jpg", jpeg.left(jpeg.size() / 2)),
        test::write_bytes(dir, "document.pdf", "%PDF-1.4\n1 0 obj << >> endobj\n"),
        dir.path(),
        dir.filePath("missing.png"),
        data_path("huge_claim.png"),
    };
    for (const QString& path : paths) {
        try {
            // Reaching the next line means the decoder returned a picture for input it should have
            // refused.
            decode_image_file(path);
            ADD_FAILURE() << "accepted " << path.toStdString();
        } catch (const std::exception& error) {
            EXPECT_STRNE(error.what(), "") << path.toStdString();
        }
    }
}

// windowBits of 15 + 16 makes zlib write a gzip wrapper instead of a zlib header. The output
// buffer is deflateBound plus 32 bytes of slack, so one deflate call with Z_FINISH completes; the
// buffer is then shrunk to total_out.
QByteArray gzipped(const QByteArray& bytes) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Builds an 8 × 8 SVG with a red rectangle and, when image_href is given, an <image> element
// pointing at it through xlink:href.
QByteArray svg_drawing(const QString& image_href = QString()) {
    QString text = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" "
        "height=\"8\"><rect width=\"8\" height=\"8\" fill=\"red\"/>");
    if (!image_href.isEmpty()) {
        text +=
            QStringLiteral("<image width=\"8\" height=\"8\" xlink:href=\"%1\"/>").arg(image_href);
    }
    return (text + QStringLiteral("</svg>\n")).toUtf8();
}

// A drawing is refused by its content, before anything it names is opened: the picture named by
// <image> would otherwise be pulled in, and a FIFO named there would block for ever.
TEST(Decode, VectorDrawingsAndCompressedDataAreRefusedAsUnsupported) {
    QTemporaryDir dir;
    // secret is a real, readable picture, so a renderer that followed the <image> reference would
    // succeed in pulling it in.
    const QString secret = test::write_image(dir, "secret.png", test::solid(8, 8, Qt::green));
    const QString fifo = dir.filePath("pipe.png");
#ifdef Q_OS_UNIX
    // The FIFO exists only on Unix; elsewhere the path names nothing and the watchdog does not
    // open it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
#endif
    // 10 + 502 bytes make one 512-byte block starting with a NUL-terminated file name, then
    // gzipped.
    const QByteArray tar_gz = gzipped(QByteArray("photo.jpg\0", 10) + QByteArray(502, '\0'));
    const struct {
        const char* name;
        QByteArray bytes;
        // expected is a substring searched for in the message, not the whole message.
        const char* expected;
    } cases[] = {
        {"plain.png", svg_drawing(), "SVG drawings are not a supported format"},
        {"names_a_picture.jpg", svg_drawing(secret), "SVG drawings are not a supported format"},
        {"names_a_fifo.svg", svg_drawing(fifo), "SVG drawings are not a supported format"},
        {"bare.svg", "   <svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>",
         "SVG drawings are not a supported format"},
        {"compressed.svgz", gzipped(svg_drawing()), "not a supported format"},
        {"archive.tar.gz", tar_gz, "not a supported format"},
        {"page.html", "<html><body>hello</body></html>", "not a picture"},
    };
    for (const auto& c : cases) {
        const QString path = test::write_bytes(dir, c.name, c.bytes);
        // Should the FIFO be opened after all, a writer comes after two seconds and the test
        // fails instead of hanging.
        std::atomic<bool> done{false};
        std::atomic<bool> unblocked{false};
        // Polls every 10 ms until the decoder is done or two seconds pass.
        std::thread watchdog([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!done && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
#ifdef Q_OS_UNIX
            // A non-blocking open for writing succeeds only while some reader has the FIFO open,
            // so success means the decoder opened it; opening a writer also releases a reader
            // blocked in open.
            const int writer =
                done ? -1 : ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                unblocked = true;
                ::close(writer);
            }
#endif
        });
        // Only std::runtime_error is caught here, so each refusal must come as that type or a
        // subclass.
        try {
            const QImage image = decode_image_file(path);
            ADD_FAILURE() << c.name << " opened as a " << image.width() << " × " << image.height()
                          << " picture";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
                << c.name << ": " << error.what();
        }
        // Setting done before join lets the watchdog leave its loop within one poll and skip the
        // FIFO open.
        done = true;
        watchdog.join();
        EXPECT_FALSE(unblocked) << c.name << " opened the FIFO it names";
    }
}

// A multi-size icon opens as its largest picture, whatever its place in the directory and
// whether its data is PNG or a bitmap; sides of 256 and more are all 0 in the directory.
QByteArray icon_bitmap(int side, QColor colour) {
    // A 40-byte BITMAPINFOHEADER: header size, width, height, one plane, 32 bits per pixel. The
    // height is doubled because an icon bitmap counts the colour rows and the AND-mask rows
    // together.
    QByteArray dib(40, '\0');
    qToLittleEndian<quint32>(40, dib.data());
    qToLittleEndian<qint32>(side, dib.data() + 4);
    qToLittleEndian<qint32>(2 * side, dib.data() + 8);
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(32, dib.data() + 14);
    // Pixels are stored blue, green, red, alpha, with alpha 255.
    const char bgra[4] = {char(colour.blue()), char(colour.green()), char(colour.red()), '\xff'};
    for (int i = 0; i < side * side; ++i) {
        dib.append(bgra, 4);
    }
    // Each mask row holds one bit per pixel, padded to 4 bytes: side 16 gives 4 bytes a row, 64 in
    // all; side 48 gives 8 bytes a row, 384 in all.
    dib.append(QByteArray((side + 31) / 32 * 4 * side, '\0'));  // the AND mask
    return dib;
}

QByteArray icon_png(int side, QColor colour) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(test::solid(side, side, colour));
    return bytes;
}

struct IconEntry {
    int side;
    QByteArray data;
};

// Builds an icon container: a 6-byte header (reserved 0, type 1, entry count), one 16-byte
// directory record per entry, then the data of every entry in the same order.
QByteArray icon_file(const std::vector<IconEntry>& entries) {
    QByteArray out(6, '\0');
    qToLittleEndian<quint16>(1, out.data() + 2);
    qToLittleEndian<quint16>(quint16(entries.size()), out.data() + 4);
    // The first entry's data starts after the header and all records: three entries give 6 + 48 =
    // 54.
    quint32 offset = quint32(6 + 16 * entries.size());
    for (const IconEntry& entry : entries) {
        QByteArray record(16, '\0');
        // side % 256 stores 256 and 512 as 0, as the icon directory does for large sides.
        record[0] = char(entry.side % 256);
        record[1] = char(entry.side % 256);
        // The records give one plane and 32 bits per pixel, then the data size and offset.
        qToLittleEndian<quint16>(1, record.data() + 4);
        qToLittleEndian<quint16>(32, record.data() + 6);
        qToLittleEndian<quint32>(quint32(entry.data.size()), record.data() + 8);
        qToLittleEndian<quint32>(offset, record.data() + 12);
        out.append(record);
        offset += quint32(entry.data.size());
    }
    for (const IconEntry& entry : entries) {
        out.append(entry.data);
    }
    return out;
}

// In the third case both large entries read 0 in the directory, so choosing the 512 picture needs
// the sizes held in the entries' data.
TEST(Decode, IconFilesOpenAsTheirLargestPicture) {
    const struct {
        const char* what;
        std::vector<IconEntry> entries;
        int side;
        QColor colour;
    } cases[] = {
        {"PNG entries, largest in the middle",
         {{16, icon_png(16, Qt::red)}, {64, icon_png(64, Qt::green)}, {32, icon_png(32, Qt::blue)}},
         64,
         Qt::green},
        {"bitmap entries, largest last",
         {{16, icon_bitmap(16, Qt::red)},
          {32, icon_bitmap(32, Qt::blue)},
          {48, icon_bitmap(48, Qt::green)}},
         48,
         Qt::green},
        {"512 and 256, both 0 in the directory",
         {{16, icon_png(16, Qt::red)},
          {256, icon_png(512, Qt::green)},
          {256, icon_png(256, Qt::blue)}},
         512,
         Qt::green},
        {"one entry", {{24, icon_png(24, Qt::blue)}}, 24, Qt::blue},
    };
    for (const auto& c : cases) {
        // Decoded from memory; icon_file adds no file name that could hint at the format.
        const QImage image = decode_image_bytes(icon_file(c.entries));
        EXPECT_EQ(image.size(), QSize(c.side, c.side)) << c.what;
        EXPECT_EQ(test::pixel(image, 0, 0), c.colour) << c.what;
    }
}

// The decoder must refuse huge_claim.png with std::length_error, and the message must state the
// limit.
TEST(Decode, HugeClaimNamesTheLimit) {
    try {
        decode_image_file(data_path("huge_claim.png"));
        FAIL();
    } catch (const std::length_error& error) {
        EXPECT_NE(std::string(error.what()).find("1024 MB"), std::string::npos) << error.what();
    }
}

// 16384 × 16384 fits while one more column does not; two sides of 2147483647 must be refused
// rather than accepted, and a side of 0 is refused as well.
TEST(Decode, AllocationLimitArithmeticDoesNotOverflow) {
    EXPECT_TRUE(fits_allocation_limit(4000, 3000));
    EXPECT_TRUE(fits_allocation_limit(16384, 16384));
    EXPECT_FALSE(fits_allocation_limit(16385, 16384));
    EXPECT_FALSE(fits_allocation_limit(2147483647LL, 2147483647LL));
    EXPECT_FALSE(fits_allocation_limit(0, 10));
}

// Samples as a TIFF strip holds them, in the file's byte order.
template <typename Sample>
QByteArray samples(const std::vector<Sample>& values, bool big_endian = false) {
    // Each value is copied in host byte order, then reversed when the file's byte order differs
    // from the host's; a 16-bit 0x3C00 written big-endian on a little-endian host becomes 3C 00.
    QByteArray bytes;
    for (const Sample value : values) {
        char raw[sizeof(Sample)];
        std::memcpy(raw, &value, sizeof(Sample));
        if (big_endian != (Q_BYTE_ORDER == Q_BIG_ENDIAN)) {
            std::reverse(raw, raw + sizeof(Sample));
        }
        bytes.append(raw, sizeof(Sample));
    }
    return bytes;
}

// Photometric 1 is the TIFF grey interpretation with zero as black and 2 is RGB; the caller
// chooses samples per pixel, bits per sample, sample format and byte order.
test::TiffLayout tiff_layout(int samples_per_pixel, int bits, int sample_format,
                             bool big_endian = false) {
    test::TiffLayout layout;
    layout.samples = samples_per_pixel;
    layout.photometric = samples_per_pixel == 1 ? 1 : 2;
    layout.bits = bits;
    layout.sample_format = sample_format;
    layout.big_endian = big_endian;
    return layout;
}

// TIFF SampleFormat values: 1 unsigned integer, 2 signed integer, 3 IEEE floating point.
constexpr int UNSIGNED = 1, SIGNED = 2, FLOAT = 3;

// A sound TIFF whose samples the TIFF reader does not take is not "truncated or damaged": the
// message names what it holds.
TEST(Decode, TiffSamplesItDoesNotTakeAreNamed) {
    // The messages are compared in full, so each must match these strings exactly.
    const char* const float32 =
        "The TIFF uses 32-bit floating-point samples, which this editor does not open.";
    const char* const integer32 =
        "The TIFF uses 32-bit integer samples, which this editor does not open.";
    const std::vector<float> ramp{0.0f, 0.25f, 0.5f, 1.0f};
    const struct {
        const char* what;
        test::TiffLayout layout;
        QByteArray pixels;
        const char* message;
    } cases[] = {
        {"grey, 32-bit float", tiff_layout(1, 32, FLOAT), samples(ramp), float32},
        {"grey, 32-bit float, big-endian", tiff_layout(1, 32, FLOAT, true), samples(ramp, true),
         float32},
        {"grey, 16-bit float", tiff_layout(1, 16, FLOAT),
         samples<quint16>({0x0000, 0x3400, 0x3800, 0x3C00}),
         "The TIFF uses 16-bit floating-point samples, which this editor does not open."},
        {"grey, 64-bit float", tiff_layout(1, 64, FLOAT), samples<double>({0, 0.25, 0.5, 1}),
         "The TIFF uses 64-bit floating-point samples, which this editor does not open."},
        {"grey, 32-bit unsigned", tiff_layout(1, 32, UNSIGNED),
         samples<quint32>({0, 1u << 30, 1u << 31, 0xFFFFFFFFu}), integer32},
        {"grey, 32-bit signed", tiff_layout(1, 32, SIGNED),
         samples<qint32>({-1, 0, 1 << 30, 0x7FFFFFFF}), integer32},
        {"grey, 32-bit unsigned, big-endian", tiff_layout(1, 32, UNSIGNED, true),
         samples<quint32>({0, 1, 2, 3}, true), integer32},
        {"RGB, 32-bit unsigned", tiff_layout(3, 32, UNSIGNED),
         samples<quint32>(std::vector<quint32>(12, 1u << 31)), integer32},
    };
    for (const auto& c : cases) {
        try {
            // Four samples make one grey 2 × 2 picture and twelve make an RGB one.
            const QImage image = decode_image_bytes(test::tiff_file(c.layout, c.pixels));
            ADD_FAILURE() << c.what << " opened as a " << image.width() << " × " << image.height()
                          << " picture";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
}

// The layouts the reader does take still open, and a damaged one of them is still called
// damaged rather than unsupported.
TEST(Decode, TiffSamplesItTakesStillOpen) {
    // A TIFF written by Qt itself opens at the same size and with the same pixels.
    const QImage photo =
        test::generated(16, 8, [](int x, int y) { return QColor(x * 16, y * 30, 90); });
    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "tiff").write(photo));
    const QImage opened = decode_image_bytes(written);
    EXPECT_EQ(opened.size(), photo.size());
    EXPECT_EQ(test::pixel(opened, 5, 3), test::pixel(photo, 5, 3));

    const struct {
        const char* what;
        test::TiffLayout layout;
        QByteArray pixels;
    } greys[] = {
        {"8-bit", tiff_layout(1, 8, UNSIGNED), QByteArray("\x00\x40\x80\xff", 4)},
        {"8-bit, big-endian", tiff_layout(1, 8, UNSIGNED, true), QByteArray("\x00\x40\x80\xff", 4)},
        {"16-bit", tiff_layout(1, 16, UNSIGNED), samples<quint16>({0, 0x4040, 0x8080, 0xFFFF})},
        {"16-bit, big-endian", tiff_layout(1, 16, UNSIGNED, true),
         samples<quint16>({0, 0x4040, 0x8080, 0xFFFF}, true)},
    };
    for (const auto& c : greys) {
        const QImage image = decode_image_bytes(test::tiff_file(c.layout, c.pixels));
        ASSERT_EQ(image.size(), QSize(2, 2)) << c.what;
        EXPECT_EQ(test::pixel(image, 0, 0), QColor(0, 0, 0)) << c.what;
        EXPECT_EQ(test::pixel(image, 1, 0), QColor(64, 64, 64)) << c.what;
        EXPECT_EQ(test::pixel(image, 0, 1), QColor(128, 128, 128)) << c.what;
        EXPECT_EQ(test::pixel(image, 1, 1), QColor(255, 255, 255)) << c.what;
    }

    // Unlike grey float, RGB with 32-bit float samples opens.
    const QByteArray rgb_float =
        test::tiff_file(tiff_layout(3, 32, FLOAT), samples(std::vector<float>(12, 0.5f)));
    EXPECT_EQ(decode_image_bytes(rgb_float).size(), QSize(2, 2));
    try {
        // Dropping 24 bytes, the size of two RGB float pixels, must give a damage message, not an
        // unsupported one.
        decode_image_bytes(rgb_float.left(rgb_float.size() - 24));
        ADD_FAILURE() << "a cut RGB float TIFF opened";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("truncated or damaged"), std::string::npos)
            << error.what();
    }
}

// The fuzzers' seeds are sound pictures of every format read: each opens. The test pictures
// open or are refused with a message.
TEST(Decode, FuzzSeedsOpenAndTestPicturesOpenOrSayWhy) {
    // all_open marks folders in which every file must decode; the paths come from build-time
    // macros.
    const struct {
        QString folder;
        bool all_open;
    } folders[] = {
        {QStringLiteral(VEXLORA_FUZZ_SEEDS_DIR "/fuzz_decode"), true},
        {QStringLiteral(VEXLORA_TEST_DATA_DIR), false},
    };
    for (const auto& f : folders) {
        QDirIterator files(f.folder, QDir::Files);
        // An empty folder would otherwise pass with no file checked.
        ASSERT_TRUE(files.hasNext()) << f.folder.toStdString();
        while (files.hasNext()) {
            const QString path = files.next();
            try {
                const QImage image = decode_image_file(path);
                EXPECT_EQ(image.format(), WORKING_FORMAT) << path.toStdString();
                EXPECT_FALSE(image.isNull()) << path.toStdString();
            } catch (const std::exception& error) {
                // In the seed folder any exception is a failure; in the test-data folder a refusal
                // only needs a non-empty message.
                EXPECT_FALSE(f.all_open) << path.toStdString() << ": " << error.what();
                EXPECT_STRNE(error.what(), "") << path.toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace vexlora
