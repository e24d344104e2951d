// The photo's information: read at decoding, written by each encoder in the format's own form
// with what the edit made false corrected, and damaged or hostile metadata dropped in silence.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "imaging/codecs/bmp.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/file_formats.h"
#include "imaging/codecs/heif.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/jxl.h"
#include "imaging/codecs/photo_metadata.h"
#include "imaging/codecs/png.h"
#include "imaging/codecs/webp.h"
#include "imaging/codecs/xmp_packets.h"
#include "imaging/picture.h"
#include "imaging/working_image.h"
#include "support/fixtures.h"
#include "support/photo_metadata_probe.h"
#include "support/picture_encoders.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

using test::KNOWN_COPYRIGHT;
using test::KNOWN_CREATOR;
using test::KNOWN_DATE;
using test::KNOWN_MODEL;
using test::read_back;

// Describes one encoder the tests write through: a name for the trace, the encoding function, and
// whether its output is expected to keep IPTC, which gates the IPTC checks.
struct Writer {
    const char* name;
    QByteArray (*encode)(const QImage&);
    bool holds_iptc;
};
// Of these two, only JPEG is marked as holding IPTC, so the PNG runs skip every IPTC expectation.
const Writer WRITERS[] = {{"PNG", encode_png, false}, {"JPEG", encode_jpeg, true}};

// The pixels are encoded first and the metadata is spliced into those finished bytes. That is why
// the tests can compare the result's pixels with a plain `writer.encode` of the same image.
QByteArray written(const Writer& writer, const QImage& image, const PhotoMetadata& metadata,
                   const MetadataCorrections& corrections) {
    return with_photo_metadata(writer.encode(image), metadata, corrections);
}

// The known photo JPEG carries orientation 6, an EXIF block, an XMP packet naming the known
// creator, and IPTC. A plain PNG encoded here carries none of them, so its metadata reports empty.
TEST(PhotoMetadata, DecodingKeepsTheSourcesInformation) {
    const Picture picture = decode_picture_bytes(test::known_photo_jpeg());
    EXPECT_EQ(picture.source().orientation, 6);
    EXPECT_FALSE(picture.source().metadata.exif.isEmpty());
    EXPECT_TRUE(picture.source().metadata.xmp.contains(KNOWN_CREATOR));
    EXPECT_FALSE(picture.source().metadata.iptc.isEmpty());
    EXPECT_TRUE(
        decode_picture_bytes(encode_png(test::solid(4, 4, Qt::blue))).source().metadata.is_empty());
}

// Corrections `{edited.size(), 6}` make the written EXIF give the edited picture's 17 × 9 size,
// not the source's. Orientation 6 must appear in both EXIF and XMP. With no third value the
// location is kept, so the GPS latitude survives.
TEST(PhotoMetadata, EachWriterCarriesItCorrectedForTheWrittenPicture) {
    const Picture source = decode_picture_bytes(test::known_photo_jpeg());
    const QImage edited = test::noisy_picture(17, 9);
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.name);
        const QByteArray file =
            written(writer, edited, source.source().metadata, {edited.size(), 6});
        // The read-back is indexed by exiv2-style keys and compares as a string, or tests false
        // when the key is absent.
        const test::ReadBack back = read_back(file);
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
        EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
        EXPECT_EQ(back["Exif.GPSInfo.GPSLatitudeRef"], "N");
        // EXIF stores latitude as three rationals: degrees, minutes and seconds.
        EXPECT_EQ(back["Exif.GPSInfo.GPSLatitude"], "52/1 31/1 0/1");
        EXPECT_EQ(back["Exif.Image.Orientation"], "6");
        EXPECT_EQ(back["Xmp.tiff.Orientation"], "6");
        EXPECT_EQ(back["Exif.Photo.PixelXDimension"], "17");
        EXPECT_EQ(back["Exif.Photo.PixelYDimension"], "9");
        // ColorSpace 1 is the EXIF value for sRGB.
        EXPECT_EQ(back["Exif.Photo.ColorSpace"], "1");
        // No thumbnail from the source is carried over, since it would show the unedited picture.
        EXPECT_FALSE(back.has_thumbnail);
        EXPECT_EQ(back["Xmp.dc.creator"], KNOWN_CREATOR);
        if (writer.holds_iptc) {
            EXPECT_EQ(back["Iptc.Application2.Copyright"], KNOWN_COPYRIGHT);
        }
        // The pixels are the encoder's, not encoded a second time.
        EXPECT_EQ(decode_image_bytes(file), decode_image_bytes(writer.encode(edited)));
    }
}

// Both metadata chunks must come before the first IDAT, so a reader meets them ahead of the
// pixels.
TEST(PhotoMetadata, PngHoldsItInEXifAndITXtAheadOfThePixels) {
    const Picture source = decode_picture_bytes(test::known_photo_jpeg());
    const QImage edited = test::noisy_picture(5, 5);
    const QByteArray file =
        written(WRITERS[0], edited, source.source().metadata, {edited.size(), 6});
    const qsizetype exif = file.indexOf("eXIf");
    // An iTXt's type is directly followed by its keyword, so this string finds the XMP chunk
    // specifically and not some other iTXt.
    const qsizetype xmp = file.indexOf("iTXtXML:com.adobe.xmp");
    const qsizetype pixels = file.indexOf("IDAT");
    // Greater than zero, not merely found: offset 0 is the PNG signature, and -1 means the chunk
    // is missing.
    ASSERT_GT(exif, 0);
    ASSERT_GT(xmp, 0);
    EXPECT_LT(exif, pixels);
    EXPECT_LT(xmp, pixels);
}

// exiftool is an independent reader; it must read the same fields back from each written file.
TEST(PhotoMetadata, SecondReaderSeesTheSameInformation) {
    const Picture source = decode_picture_bytes(test::known_photo_jpeg());
    const QImage edited = test::noisy_picture(12, 8);
    QTemporaryDir dir;
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.name);
        // The file extension is the lowercased writer name, giving out.png and out.jpeg.
        const QString path = test::write_bytes(
            dir, QStringLiteral("out.") + QString::fromLatin1(writer.name).toLower(),
            written(writer, edited, source.source().metadata, {edited.size(), 6}));
        const std::optional<QString> date = test::exiftool_value(path, "-DateTimeOriginal");
        // GTEST_SKIP returns from the whole test body, so a missing exiftool skips both writers,
        // not just the current one.
        if (!date) {
            GTEST_SKIP() << "exiftool is not installed";
        }
        EXPECT_EQ(*date, QString::fromLatin1(KNOWN_DATE));
        EXPECT_EQ(test::exiftool_value(path, "-Model"), QString::fromLatin1(KNOWN_MODEL));
        EXPECT_EQ(test::exiftool_value(path, "-Orientation"), QStringLiteral("6"));
        // 52° 31′ 0″ in decimal degrees is 52 + 31/60 = 52.5166…, which exiftool prints to 13
        // decimals.
        EXPECT_EQ(test::exiftool_value(path, "-GPSLatitude"), QStringLiteral("52.5166666666667"));
    }
}

// WebP's writer comes through the same function: its EXIF and XMP chunks. Qt's own WebP writer
// makes the file here when the image-formats plugin is installed.
TEST(PhotoMetadata, WebpHoldsItInItsOwnChunks) {
    // The WebP bytes come from Qt's own writer, so the test skips when no plugin can save WEBP.
    const QImage image = test::noisy_picture(12, 8);
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "WEBP")) {
        GTEST_SKIP() << "no WebP writer";
    }
    const PhotoMetadata metadata = decode_picture_bytes(test::known_photo_jpeg()).source().metadata;
    // The third correction value `true` drops the location, which the GPS check below relies on.
    const QByteArray file = with_photo_metadata(webp, metadata, {image.size(), 6, true});
    // The metadata lands in WebP's "EXIF" chunk.
    EXPECT_TRUE(file.contains("EXIF"));
    const test::ReadBack back = read_back(file);
    EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
    EXPECT_EQ(back["Exif.Image.Orientation"], "6");
    EXPECT_EQ(back["Xmp.dc.creator"], KNOWN_CREATOR);
    EXPECT_FALSE(back.has_gps());
    // Adding the chunks must leave the decoded pixels equal to those of Qt's file.
    EXPECT_EQ(decode_image_bytes(file), decode_image_bytes(webp));
}

// Each pair is the source's tag and the tag asked for. The written tag follows the request in
// every case, e.g. a source at 3 asked for 8 is written as 8, and a source at 1 can be given 5.
TEST(PhotoMetadata, OrientationWrittenIsTheOneAsked) {
    const struct {
        int source;
        int asked;
    } cases[] = {{6, 6}, {6, 1}, {3, 8}, {1, 1}, {1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.asked);
        // `known_photo_jpeg` takes the source tag, so each case decodes a photo that really
        // carries that orientation.
        const PhotoMetadata metadata =
            decode_picture_bytes(test::known_photo_jpeg(c.source)).source().metadata;
        const test::ReadBack back = read_back(with_photo_metadata(
            encode_jpeg(test::solid(4, 4, Qt::gray)), metadata, {QSize(4, 4), c.asked}));
        // Both the EXIF tag and XMP's tiff:Orientation must carry the asked value, or the two
        // would disagree for a reader.
        EXPECT_EQ(back["Exif.Image.Orientation"], std::to_string(c.asked));
        EXPECT_EQ(back["Xmp.tiff.Orientation"], std::to_string(c.asked));
    }
}

// With the drop flag set, the GPS data and even IFD0's GPSTag pointer to it are gone, while date,
// model and creator stay.
TEST(PhotoMetadata, DroppingTheLocationKeepsEverythingElse) {
    const PhotoMetadata metadata = decode_picture_bytes(test::known_photo_jpeg()).source().metadata;
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.name);
        const test::ReadBack back = read_back(
            written(writer, test::solid(4, 4, Qt::gray), metadata, {QSize(4, 4), 6, true}));
        EXPECT_FALSE(back.has_gps());
        // An absent key reads as false, so this checks that the pointer tag itself was removed,
        // not just emptied.
        EXPECT_FALSE(back["Exif.Image.GPSTag"]);
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
        EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
        EXPECT_EQ(back["Xmp.dc.creator"], KNOWN_CREATOR);
    }
}

// BMP has no place to hold metadata, and empty metadata has nothing to add. In both cases the
// result must be byte-for-byte the encoder's output.
TEST(PhotoMetadata, FormatsWithoutAPlaceAndEmptyMetadataLeaveTheBytesAlone) {
    const PhotoMetadata metadata = decode_picture_bytes(test::known_photo_jpeg()).source().metadata;
    const QImage image = test::solid(6, 4, Qt::green);
    const QByteArray bmp = encode_bmp(image);
    EXPECT_EQ(with_photo_metadata(bmp, metadata, {image.size(), 6}), bmp);
    const QByteArray png = encode_png(image);
    EXPECT_EQ(with_photo_metadata(png, PhotoMetadata{}, {image.size(), 6}), png);
}

// --- Damaged and hostile metadata ---

QByteArray jpeg_segment(char marker, const QByteArray& body) {
    // A JPEG segment's 16-bit big-endian length counts its own two bytes plus the body. A 46-byte
    // body gives 48, written as 0x00 0x30, so the body must stay within 65,533 bytes.
    const int length = int(body.size()) + 2;
    // The marker byte follows 0xFF, then the length's high byte, then its low byte.
    return QByteArray("\xFF", 1) + marker + char(length >> 8) + char(length & 0xFF) + body;
}

// A JPEG whose first segment after the start is `segment`.
QByteArray jpeg_with_segment(const QByteArray& segment) {
    // The first two bytes are the start-of-image marker, so the new segment becomes the first
    // segment in the file.
    const QByteArray bare = encode_jpeg(test::noisy_picture(16, 12));
    return bare.left(2) + segment + bare.mid(2);
}

// A PNG chunk is a big-endian 4-byte data length, the 4-byte type, the data, and a CRC.
QByteArray png_with_chunk(const char* type, const QByteArray& data) {
    const QByteArray bare = encode_png(test::noisy_picture(16, 12));
    QByteArray chunk;
    // The length counts only the data, not the type or the CRC.
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.append(char((length >> shift) & 0xFF));
    }
    chunk.append(type, 4);
    chunk.append(data);
    // The CRC covers the type and the data but not the length, hence the start 4 bytes in and the
    // size 4 bytes short.
    const quint32 crc = quint32(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4)));
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.append(char((crc >> shift) & 0xFF));
    }
    // The 8-byte PNG signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC) end
    // at byte 33. Inserting there places the new chunk before any IDAT.
    constexpr int IHDR_END = 33;
    return bare.left(IHDR_END) + chunk + bare.mid(IHDR_END);
}

// Builds an 8-byte little-endian TIFF header followed by `after_header`. A `first_ifd` of 8
// therefore points at the first byte of `after_header`.
QByteArray little_endian_tiff(const QByteArray& after_header, quint32 first_ifd) {
    QByteArray tiff("II*\0", 4);
    // The IFD offset is written low byte first, matching the "II" byte order.
    for (int shift = 0; shift < 32; shift += 8) {
        tiff.append(char((first_ifd >> shift) & 0xFF));
    }
    return tiff + after_header;
}

// The single attribute value is padded to 60 × 1024 × 1024 = 62,914,560 characters. This makes a
// well-formed packet whose only problem is its size.
QByteArray huge_xmp_packet() {
    QByteArray packet(
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
        "xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"");
    packet += QByteArray(60 * 1024 * 1024, 'a');
    packet += "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    return packet;
}

// A zlib stream of `bytes` zero bytes, made a piece at a time: a bomb in a few hundred
// kilobytes.
QByteArray deflated_zeros(qint64 bytes) {
    // A zero-initialised stream leaves zalloc, zfree and opaque null, which makes zlib use its
    // default allocator.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    // The input is fed 1 MiB at a time. For 64 << 20 bytes, `left` runs 64 MiB, 63 MiB, … down to
    // 1 MiB; that last pass finishes the stream and breaks. The whole 64 MiB is never held in
    // memory.
    for (qint64 left = bytes; left >= 0; left -= zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        // Passes the whole 1 MiB buffer, or only what is left when less remains.
        stream.avail_in = uInt(std::min<qint64>(left, zeros.size()));
        // Z_FINISH is asked for only on the last piece; earlier pieces use Z_NO_FLUSH so deflate
        // can keep compressing across them.
        const int flush = left <= zeros.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH) {
            break;
        }
    }
    // Frees zlib's internal state; the compressed bytes are already in `out`.
    deflateEnd(&stream);
    return out;
}

// Opens `depth` nested Resource elements and then closes them all. The result is well-formed XML
// whose only hazard is the depth.
QByteArray nested_xmp_packet(int depth) {
    QByteArray packet(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:ex=\"http://example.com/ns/\">");
    for (int i = 0; i < depth; ++i) {
        packet += "<ex:a rdf:parseType=\"Resource\">";
    }
    for (int i = 0; i < depth; ++i) {
        packet += "</ex:a>";
    }
    return packet + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// Each entity repeats the one before it eight times: b is 8 "ha", c is 64, d is 512, e is 4,096
// and f is 32,768. The eight f references in dc:format would expand to 262,144 "ha", or 524,288
// characters.
constexpr char BILLION_LAUGHS[] =
    "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"ha\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">"
    "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"&f;&f;&f;&f;&f;&f;&f;&f;\"/>"
    "</rdf:RDF></x:xmpmeta>";

// Every case must decode without throwing and keep its pixels, and any XMP kept must stay under
// the packet limit. Rewriting through each writer must leave the pixels as a plain encode gives
// them, and nothing may be printed to stderr.
TEST(PhotoMetadata, DamagedOrHostileMetadataIsDroppedInSilence) {
    const QByteArray known_exif =
        read_photo_metadata(test::known_photo_jpeg()).exif;  // a sound block to cut short
    ASSERT_GT(known_exif.size(), 40);
    // An IFD whose one entry (the camera model, 100 characters) points far past the block.
    QByteArray outside_entry("\x01\x00\x10\x01\x02\x00\x64\x00\x00\x00\x00\xFF\xFF\x7F", 14);
    // The entry bytes are followed by four zero bytes.
    outside_entry += QByteArray(4, '\0');
    // The EXIF cases sit behind the 6-byte "Exif\0\0" APP1 prefix, and the XMP cases behind the
    // 29-byte XMP namespace header. The PNG iTXt cases use a 22-byte preamble: an 18-byte keyword
    // with its NUL, the compression flag and method, and two empty strings. For the bomb the flag
    // is 1, marking the text as compressed.
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"truncated EXIF",
         jpeg_with_segment(jpeg_segment('\xE1', QByteArray("Exif\0\0", 6) + known_exif.left(40)))},
        {"first IFD outside the block",
         jpeg_with_segment(jpeg_segment(
             '\xE1',
             QByteArray("Exif\0\0", 6) + little_endian_tiff(QByteArray(8, '\0'), 0x7FFFFFF0)))},
        {"entry's value outside the block",
         jpeg_with_segment(jpeg_segment(
             '\xE1', QByteArray("Exif\0\0", 6) + little_endian_tiff(outside_entry, 8)))},
        {"EXIF that is noise", jpeg_with_segment(jpeg_segment(
                                   '\xE1', QByteArray("Exif\0\0", 6) + QByteArray(300, '\xA5')))},
        {"XMP that is not XML",
         jpeg_with_segment(jpeg_segment(
             '\xE1', QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta><rdf:RDF <<"))},
        {"PNG eXIf cut short", png_with_chunk("eXIf", known_exif.left(30))},
        {"60 MB XMP packet",
         png_with_chunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + huge_xmp_packet())},
        {"64 MB zlib bomb in an iTXt",
         png_with_chunk("iTXt",
                        QByteArray("XML:com.adobe.xmp\0\1\0\0\0", 22) + deflated_zeros(64 << 20))},
        {"64 MB zlib bomb as a raw EXIF profile",
         png_with_chunk("zTXt",
                        QByteArray("Raw profile type exif\0\0", 23) + deflated_zeros(64 << 20))},
        {"billion laughs",
         jpeg_with_segment(jpeg_segment(
             '\xE1', QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + BILLION_LAUGHS))},
        {"100,000-deep nesting",
         png_with_chunk("iTXt",
                        QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + nested_xmp_packet(100000))},
    };
    // SCOPED_TRACE adds the case name to any failure reported inside this iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        Picture picture;
        // Picture is default-constructed first so the decode can be wrapped in EXPECT_NO_THROW as
        // an assignment.
        EXPECT_NO_THROW(picture = decode_picture_bytes(c.file));
        EXPECT_FALSE(picture.pixels().isNull());
        // The packet limit is enforced at reading, so even the 60 MB and bomb cases must leave
        // less than the limit in the picture.
        EXPECT_LT(picture.source().metadata.xmp.size(), XMP_PACKET_LIMIT_BYTES);
        for (const Writer& writer : WRITERS) {
            // Orientation 1 is asked for, so the rewrite adds no turn of its own.
            const QByteArray file = written(writer, picture.pixels(), picture.source().metadata,
                                            {picture.pixels().size(), 1});
            EXPECT_EQ(decode_image_bytes(file),
                      decode_image_bytes(writer.encode(picture.pixels())));
        }
        // Dropping must be silent: neither the reader nor exiv2 may write warnings.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

// The oversized iTXt must cost only the XMP. A sound eXIf chunk placed in the same file must still
// be read back unchanged.
TEST(PhotoMetadata, AnOversizedXmpPacketCostsOnlyItself) {
    const QByteArray exif = read_photo_metadata(test::known_photo_jpeg()).exif;
    QByteArray file =
        png_with_chunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + huge_xmp_packet());
    const QByteArray sound = png_with_chunk("eXIf", exif);
    constexpr int IHDR_END = 33;
    // The chunk starts at its 4-byte length, just before the "eXIf" type.
    const qsizetype exif_chunk = sound.indexOf("eXIf") - 4;
    // The whole chunk is the data plus 12 bytes (length, type, CRC). Inserting it right after IHDR
    // puts it before the huge iTXt.
    file.insert(IHDR_END, sound.mid(exif_chunk, exif.size() + 12));
    const PhotoMetadata metadata = read_photo_metadata(file);
    EXPECT_TRUE(metadata.xmp.isEmpty());
    EXPECT_EQ(metadata.exif, exif);
}

TEST(PhotoMetadata, MetadataThatCannotBeParsedIsLeftOutOfTheWrittenFile) {
    // Noise for EXIF, a broken XMP string and noise for IPTC, in the member order used by the
    // brace initialisers elsewhere in this file.
    const PhotoMetadata hostile{QByteArray(500, '\x5A'), QByteArray("<not xmp"),
                                QByteArray(70, '\x1C')};
    const QImage image = test::solid(5, 3, Qt::gray);
    ::testing::internal::CaptureStderr();
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.name);
        const QByteArray file = written(writer, image, hostile, {image.size(), 1});
        // Whatever cannot be parsed is left out, so the pixels match a plain encode and stderr
        // stays empty.
        EXPECT_EQ(decode_image_bytes(file), decode_image_bytes(writer.encode(image)));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A JPEG APP1 segment's body fits at most 65,533 bytes. An XMP packet of more than 100 KiB cannot
// be placed there, yet the EXIF must still be written.
TEST(PhotoMetadata, AnXmpPacketTooLargeForAJpegSegmentIsLeftOutAndTheRestWritten) {
    PhotoMetadata metadata = decode_picture_bytes(test::known_photo_jpeg()).source().metadata;
    Exiv2::XmpData xmp;
    // A 100 × 1024-character value makes the encoded packet larger than one segment can hold.
    xmp["Xmp.dc.format"] = std::string(100 * 1024, 'b');
    std::string packet;
    // exiv2 serialises the XmpData into a well-formed packet, so size is its only problem.
    Exiv2::XmpParser::encode(packet, xmp);
    metadata.xmp = QByteArray::fromStdString(packet);
    const QImage image = test::solid(5, 3, Qt::gray);
    const test::ReadBack back =
        read_back(with_photo_metadata(encode_jpeg(image), metadata, {image.size(), 6}));
    EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
    // The oversized property must be absent, not cut short.
    EXPECT_FALSE(back["Xmp.dc.format"]);
}

// --- Text entries and comments ---

const Writer ALL_WRITERS[] = {
    {"PNG", encode_png, false}, {"JPEG", encode_jpeg, true}, {"WebP", encode_webp, false}};

// A PNG made from the known EXIF plus text entries, as a converter writes them.
QByteArray converter_png() {
    const QByteArray exif = read_photo_metadata(test::known_photo_jpeg()).exif;
    return test::png_with_texts(encode_png(test::noisy_picture(16, 12)),
                                test::converter_text_entries(exif));
}

// A decoded picture carries no texts, so no writer turns another format's text entries or a
// JPEG's own comment into comments: the photo information travels only as metadata.
TEST(PhotoMetadata, DecodedPicturesCarryNoTextsAndJpegsGetNoComments) {
    // 0xFE is the JPEG comment marker, so this JPEG carries a comment holding GPS-like text.
    const QByteArray commented_jpeg = jpeg_with_segment(jpeg_segment('\xFE', "GPS 48.85 N"));
    ASSERT_TRUE(test::has_jpeg_comment(commented_jpeg));
    for (const QByteArray& file : {converter_png(), commented_jpeg}) {
        const Picture picture = decode_picture_bytes(file);
        // On failure the stream lists the text keys that slipped through.
        EXPECT_TRUE(picture.pixels().textKeys().isEmpty())
            << picture.pixels().textKeys().join(',').toStdString();
        const QByteArray jpeg = encode_jpeg(picture.pixels());
        EXPECT_FALSE(test::has_jpeg_comment(jpeg));
        // Neither a rational nor a decimal form of 48° may appear in the re-encoded JPEG.
        EXPECT_FALSE(jpeg.contains("48/1"));
        EXPECT_FALSE(jpeg.contains("48.85"));
    }
}

// A picture given texts by hand (a pasted one) loses them too on its way to the working form,
// and its pixels stay the same.
TEST(PhotoMetadata, TheWorkingFormDropsTextsAndKeepsPixelsAndColourSpace) {
    // Given a text entry and an sRGB colour space, then tried both in its own format and already
    // in the working format.
    QImage texted = test::noisy_picture(9, 7).convertToFormat(QImage::Format_ARGB32);
    texted.setText("exif:GPSLatitude", "48/1, 51/1");
    texted.setColorSpace(QColorSpace::SRgb);
    for (const QImage& source : {texted, texted.convertToFormat(WORKING_FORMAT)}) {
        const QImage working = to_working_image(source);
        // The working form drops every text key but keeps the colour space.
        EXPECT_TRUE(working.textKeys().isEmpty());
        EXPECT_EQ(working.colorSpace(), QColorSpace(QColorSpace::SRgb));
        // Equality compares pixels, so the working form must match a plain conversion.
        EXPECT_EQ(working, source.convertToFormat(WORKING_FORMAT));
        EXPECT_FALSE(test::has_jpeg_comment(encode_jpeg(source)));
    }
    // Writing into the working copy leaves the texted original alone.
    const QImage original = texted.convertToFormat(WORKING_FORMAT);
    // The working copy is written to below, and the original must show no change.
    QImage working = to_working_image(original);
    working.setPixelColor(0, 0, Qt::red);
    // The original's first pixel must not have turned red.
    EXPECT_NE(original.pixelColor(0, 0), QColor(Qt::red));
}

// A converter's PNG: the raw EXIF profile is the EXIF, the field entries (Author, Copyright,
// Description, Title, Comment) become XMP; "exif:" entries, dates and the converter's own
// entries are dropped. With the location left out, nothing of the GPS remains.
TEST(PhotoMetadata, APngsTextEntriesMapToFieldsAndTheRestIsDropped) {
    // Metadata read from the converter's PNG: its raw EXIF profile and its field entries mapped to
    // XMP.
    const PhotoMetadata metadata = decode_picture_bytes(converter_png()).source().metadata;
    for (const Writer& writer : ALL_WRITERS) {
        SCOPED_TRACE(writer.name);
        const QImage image = test::solid(6, 4, Qt::gray);
        const QByteArray file = written(writer, image, metadata, {image.size(), 6});
        const test::ReadBack back = read_back(file);
        EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
        EXPECT_TRUE(back.has_gps());
        EXPECT_EQ(back["Xmp.dc.creator"], test::CONVERTER_AUTHOR);
        // exiv2 reports language-alternative properties with their `lang="x-default"` qualifier in
        // front.
        EXPECT_EQ(back["Xmp.dc.rights"],
                  std::string("lang=\"x-default\" ") + test::CONVERTER_COPYRIGHT);
        EXPECT_EQ(back["Xmp.dc.description"], "lang=\"x-default\" Harbour at dawn");
        EXPECT_EQ(back["Xmp.dc.title"], "lang=\"x-default\" Dawn");
        // Entries the mapping drops must not reach the written bytes in any form, including the
        // raw profile keyword itself.
        for (const char* dropped : {"exif:GPSLatitude", test::CONVERTER_GPS_TEXT, "date:create",
                                    "png:IHDR", "Raw profile"}) {
            EXPECT_FALSE(file.contains(dropped)) << dropped;
        }
        // The same write with the location dropped: no GPS read back, no GPS text in the bytes,
        // and the author still there.
        const QByteArray located = written(writer, image, metadata, {image.size(), 6, true});
        EXPECT_FALSE(read_back(located).has_gps());
        EXPECT_FALSE(located.contains(test::CONVERTER_GPS_TEXT));
        EXPECT_EQ(read_back(located)["Xmp.dc.creator"], test::CONVERTER_AUTHOR);
    }
}

// Where the PNG has its own XMP packet (as an iTXt or a raw profile), that packet is the XMP.
TEST(PhotoMetadata, APngsOwnXmpPacketIsItsXmp) {
    // The known photo's own packet, which names the known creator.
    const QByteArray packet = read_photo_metadata(test::known_photo_jpeg()).xmp;
    ASSERT_TRUE(packet.contains(KNOWN_CREATOR));
    const QByteArray png = encode_png(test::noisy_picture(8, 8));
    for (const test::PngText& carrier :
         {test::PngText{"iTXt", "XML:com.adobe.xmp", packet},
          test::PngText{"zTXt", "Raw profile type xmp", test::raw_profile_text("xmp", packet)}}) {
        SCOPED_TRACE(carrier.keyword.toStdString());
        const PhotoMetadata metadata = read_photo_metadata(
            test::png_with_texts(png, {carrier, {"tEXt", "Author", "someone else"}}));
        EXPECT_EQ(metadata.xmp, packet);
    }
}

// --- Location in XMP structures ---

// The places XMP puts where a picture was taken: exif:GPS* at the top and nested in the IPTC
// Extension's location structures, place names, and a drone's own coordinates (DJI's namespace
// under a prefix of the file's choosing: the namespace counts, not the prefix).
constexpr char LOCATED_XMP[] = R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:exif="http://ns.adobe.com/exif/1.0/"
 xmlns:Iptc4xmpExt="http://iptc.org/std/Iptc4xmpExt/2008-02-29/"
 xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"
 xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
 xmlns:drone="http://www.dji.com/drone-dji/1.0/"
 xmlns:Camera="http://pix4d.com/camera/1.0/"
 exif:GPSLatitude="48,51.3967N" exif:GPSLongitude="2,17.6983E" exif:GPSAltitude="35/1"
 drone:GpsLatitude="48.856611" drone:GpsLongitude="2.294972" drone:GpsLongtitude="2.294972"
 drone:AbsoluteAltitude="+135.20" drone:RelativeAltitude="+99.50" drone:GimbalYawDegree="12.5"
 Camera:GPSXYAccuracy="0.93" photoshop:City="Paris" photoshop:Country="France"
 photoshop:Headline="Tower" Iptc4xmpCore:Location="Champ de Mars">
<dc:creator><rdf:Seq><rdf:li>Ann Author</rdf:li></rdf:Seq></dc:creator>
<Iptc4xmpExt:LocationCreated><rdf:Bag><rdf:li rdf:parseType="Resource">
 <Iptc4xmpExt:City>Paris</Iptc4xmpExt:City>
 <exif:GPSLatitude>48,51.3968N</exif:GPSLatitude><exif:GPSLongitude>2,17.6984E</exif:GPSLongitude>
</rdf:li></rdf:Bag></Iptc4xmpExt:LocationCreated>
<Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li><rdf:Description>
 <exif:GPSLatitude>48,51.3969N</exif:GPSLatitude><exif:GPSLongitude>2,17.6985E</exif:GPSLongitude>
</rdf:Description></rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>
<Iptc4xmpExt:ArtworkOrObject><rdf:Bag><rdf:li rdf:parseType="Resource">
 <Iptc4xmpExt:AOTitle><rdf:Alt><rdf:li xml:lang="x-default">Tower</rdf:li></rdf:Alt></Iptc4xmpExt:AOTitle>
</rdf:li></rdf:Bag></Iptc4xmpExt:ArtworkOrObject>
</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>)";

TEST(PhotoMetadata, DroppingTheLocationReachesEveryXmpPlaceThatHoldsIt) {
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.City"] = std::string("Paris");
    iptc["Iptc.Application2.CountryName"] = std::string("France");
    iptc["Iptc.Application2.Copyright"] = std::string(KNOWN_COPYRIGHT);
    // exiv2 encodes the IPTC datasets into the block a PhotoMetadata holds.
    const Exiv2::DataBuf iptc_bytes = Exiv2::IptcParser::encode(iptc);
    // No EXIF, so every location string that reaches the file must have come from the XMP or the
    // IPTC.
    const PhotoMetadata metadata{
        {},
        QByteArray(LOCATED_XMP),
        QByteArray(reinterpret_cast<const char*>(iptc_bytes.pData_), int(iptc_bytes.size_))};
    // "48,51.39" and "2,17.69" each match all three exif:GPS pairs. "2.294972" matches both drone
    // longitude attributes, "135.20" the absolute altitude and "0.93" the accuracy. The place
    // names are matched too.
    const char* coordinates[] = {"48,51.39", "2,17.69", "48.856611", "2.294972",     "135.20",
                                 "0.93",     "Paris",   "France",    "Champ de Mars"};
    const QImage image = test::solid(6, 4, Qt::gray);
    for (const Writer& writer : ALL_WRITERS) {
        SCOPED_TRACE(writer.name);
        // Without the drop flag every string must still be there, which proves the fixture really
        // carries them.
        const QByteArray kept = written(writer, image, metadata, {image.size(), 1});
        for (const char* value : coordinates) {
            EXPECT_TRUE(kept.contains(value)) << "the fixture holds " << value;
        }
        // The same write with the location dropped.
        const QByteArray file = written(writer, image, metadata, {image.size(), 1, true});
        for (const char* value : coordinates) {
            EXPECT_FALSE(file.contains(value)) << value;
        }
        const test::ReadBack back = read_back(file);
        EXPECT_EQ(back["Xmp.dc.creator"], KNOWN_CREATOR);
        EXPECT_EQ(back["Xmp.photoshop.Headline"], "Tower");
        EXPECT_EQ(back["Xmp.drone.RelativeAltitude"], "+99.50");
        EXPECT_EQ(back["Xmp.drone.GimbalYawDegree"], "12.5");
        // AOTitle lives in an Iptc4xmpExt structure that is not a location, so it must stay.
        EXPECT_TRUE(file.contains("AOTitle"));
        if (writer.holds_iptc) {
            EXPECT_EQ(back["Iptc.Application2.Copyright"], KNOWN_COPYRIGHT);
        }
    }
}

// --- The work of an XMP packet ---

// `count` properties side by side, each an attribute or an element as `element` says.
QByteArray xmp_packet_of(int count, bool element) {
    // The xpacket processing instructions and the namespace declarations around the properties are
    // not counted as properties.
    QByteArray packet(
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
        "xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:ex=\"http://example.com/ns/\"");
    // The three wrapper elements count toward the total, so `count` 40 makes ex:p3 to ex:p39. That
    // is 37 properties, and with the wrappers the count is 40.
    const int markup = 3;  // x:xmpmeta, rdf:RDF and rdf:Description
    if (!element) {
        // Attribute form: every property is an attribute on rdf:Description.
        for (int i = markup; i < count; ++i) {
            packet += " ex:p" + QByteArray::number(i) + "=\"v\"";
        }
        packet += ">";
    } else {
        packet += ">";
        // Element form: every property is an element holding "v".
        for (int i = markup; i < count; ++i) {
            const QByteArray name = "ex:p" + QByteArray::number(i);
            packet += "<" + name + ">v</" + name + ">";
        }
    }
    return packet + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// `xmp_property_count` counts elements and attributes. The third case gives 4: elements a and b:c
// plus attributes d and e. The xmlns declarations, the comment and the instruction add nothing,
// and a '>' inside quotes does not end the tag. A document type gives INT_MAX. The count stops one
// past the limit. An empty packet gives 0. A cut-short tag still counts its element and attribute,
// giving 2.
TEST(PhotoMetadata, XmpPropertiesAreCountedInOnePassThatStopsPastTheLimit) {
    const struct {
        const char* name;
        QByteArray packet;
        int limit;
        int count;
    } cases[] = {
        {"elements", xmp_packet_of(40, true), 100, 40},
        {"attributes", xmp_packet_of(40, false), 100, 40},
        {"namespaces, end tags, comments and instructions",
         "<?xml version='1.0'?><!-- <a><b> --><a xmlns='u' xmlns:b='v'><b:c d='>' e=\"'\"/></a>",
         100, 4},
        {"a document type", "<!DOCTYPE a [<!ENTITY e '<b/>'>]><a>&e;</a>", 100,
         std::numeric_limits<int>::max()},
        {"150,000 properties, counted no further than the limit", xmp_packet_of(150000, true),
         XMP_PROPERTY_LIMIT, XMP_PROPERTY_LIMIT + 1},
        {"nothing", "", 10, 0},
        {"a tag cut short", "<a b='c", 10, 2},
    };
    for (const auto& c : cases) {
        // The case name is printed with any mismatch.
        EXPECT_EQ(xmp_property_count(c.packet, c.limit), c.count) << c.name;
    }
}

// A WebP's XMP and EXIF chunks (the extended form, which says which it has).
QByteArray webp_with_chunks(const QByteArray& exif, const QByteArray& xmp) {
    // The simple form begins with the 12-byte "RIFF", size, "WEBP" header, so `mid(12)` is its
    // bitstream chunk alone.
    const QByteArray simple = encode_webp(test::noisy_picture(8, 6));  // RIFF, WEBP, one chunk
    QByteArray body("WEBP");
    // The VP8X payload is 10 bytes: the flags byte, 3 reserved bytes, then the canvas width and
    // height, each minus one, in 3 bytes.
    QByteArray extended(10, '\0');
    // 0x08 marks an EXIF chunk and 0x04 an XMP chunk, each set only when that block is non-empty.
    extended[0] = char((exif.isEmpty() ? 0 : 0x08) | (xmp.isEmpty() ? 0 : 0x04));
    // Width 8 minus one.
    extended[4] = char(8 - 1);
    // Height 6 minus one.
    extended[7] = char(6 - 1);
    const auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out(type, 4);
        QByteArray size(4, '\0');
        qToLittleEndian(quint32(data.size()), size.data());
        out += size + data;
        // The size field holds the unpadded length, and an odd-sized chunk is followed by one zero
        // byte.
        return data.size() % 2 ? out + '\0' : out;
    };
    body += chunk("VP8X", extended) + simple.mid(12);
    if (!exif.isEmpty()) {
        body += chunk("EXIF", exif);
    }
    body += chunk("XMP ", xmp);
    QByteArray size(4, '\0');
    // The RIFF size counts everything after the size field: "WEBP" and all the chunks.
    qToLittleEndian(quint32(body.size()), size.data());
    return "RIFF" + size + body;
}

// A TIFF whose first directory holds the XMP packet (tag 700).
QByteArray tiff_with_xmp(const QByteArray& xmp) {
    // Qt writes the TIFF; exiv2 then adds an EXIF model and the XMP under tag 700.
    QImage image = test::noisy_picture(4, 4);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "TIFF"));
    Exiv2::Image::AutoPtr edited = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(tiff.constData()), long(tiff.size()));
    edited->readMetadata();
    Exiv2::ExifData exif = edited->exifData();
    exif["Exif.Image.Model"] = std::string(KNOWN_MODEL);
    edited->setExifData(exif);
    // exiv2 parses what it writes, for as long as a crowded packet takes: it writes a small
    // packet padded to the length of the real one, which then takes its place.
    const QByteArray small = xmp_packet_of(3, true);
    // The padding makes the placeholder exactly as long as the real packet. This needs a real
    // packet at least as long as the three-element one.
    const QByteArray padded = small + QByteArray(xmp.size() - small.size(), ' ');
    edited->setXmpPacket(padded.toStdString());
    // The packet is written from the string just set, not regenerated from parsed XMP data.
    edited->writeXmpFromPacket(true);
    edited->writeMetadata();
    QByteArray file = test::bytes_of_exiv2_image(*edited);
    // Finds the placeholder in the written bytes; the expectation fails if exiv2 did not keep it
    // as given.
    const qsizetype at = file.indexOf(padded);
    EXPECT_GE(at, 0);
    // The real packet has the same length as the placeholder, so no offset or length in the TIFF
    // needs changing.
    file.replace(at, xmp.size(), xmp);
    return file;
}

// Beyond the property limit a packet is dropped before exiv2 parses it, in every container
// that holds one, and the other metadata stays; one within the limit is kept as it is.
TEST(PhotoMetadata, AnXmpPacketWithTooManyPropertiesIsDroppedUnparsed) {
    // Each carrier is built around one packet with the known EXIF beside it. The EXIF must survive
    // the XMP being dropped.
    const QByteArray exif = read_photo_metadata(test::known_photo_jpeg()).exif;
    const QByteArray png = png_with_chunk("eXIf", exif);
    const auto carriers = [&](const QByteArray& packet) {
        return std::vector<std::pair<const char*, QByteArray>>{
            {"WebP", webp_with_chunks(exif, packet)},
            {"PNG iTXt", test::png_with_texts(png, {{"iTXt", "XML:com.adobe.xmp", packet}})},
            {"PNG raw profile",
             test::png_with_texts(
                 png, {{"zTXt", "Raw profile type xmp", test::raw_profile_text("xmp", packet)}})},
            {"TIFF", tiff_with_xmp(packet)},
        };
    };
    // 150,000 element properties, well past the limit in every container.
    for (const auto& [name, file] : carriers(xmp_packet_of(150000, true))) {
        SCOPED_TRACE(name);
        const PhotoMetadata metadata = read_photo_metadata(file);
        EXPECT_TRUE(metadata.xmp.isEmpty());
        EXPECT_FALSE(metadata.exif.isEmpty());
        // An EXIF block this small cannot be the XMP packet or its blanks in the wrong field.
        EXPECT_LT(metadata.exif.size(), 4096);  // not the packet, nor blanks in its place
    }
    // A JPEG segment holds fewer bytes, but enough attributes to pass the limit.
    const QByteArray crowded = xmp_packet_of(XMP_PROPERTY_LIMIT + 1, false);
    // The packet must fit a single JPEG APP1 segment for the check to be about the count, not the
    // size.
    ASSERT_LT(crowded.size(), 65000);
    EXPECT_TRUE(read_photo_metadata(
                    jpeg_with_segment(jpeg_segment(
                        '\xE1', QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + crowded)))
                    .xmp.isEmpty());
    // Exactly at the limit is still within it, so the packet is kept byte for byte in the JPEG and
    // in every carrier.
    const QByteArray within = xmp_packet_of(XMP_PROPERTY_LIMIT, false);
    EXPECT_EQ(
        read_photo_metadata(jpeg_with_segment(jpeg_segment(
                                '\xE1', QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + within)))
            .xmp,
        within);
    for (const auto& [name, file] : carriers(within)) {
        EXPECT_EQ(read_photo_metadata(file).xmp, within) << name;
    }
}

// --- Containers whose libraries hand over the blocks ---

namespace container_blocks {

// Built once on first use as RGB888 and shared by the container tests.
const QImage& plain_picture() {
    static const QImage picture =
        test::noisy_picture(16, 12).convertToFormat(QImage::Format_RGB888);
    return picture;
}

}  // namespace container_blocks

// HEIF's Exif item and JPEG XL's Exif box start with the offset to the TIFF header: the block is
// what follows it, with a JPEG segment's "Exif" prefix some writers keep left out.
TEST(PhotoMetadata, TheExifItemsOffsetToTheTiffHeaderIsFollowed) {
    // The TIFF block in either byte order is the expected result wherever an offset or prefix
    // leads to it.
    const QByteArray tiff = read_photo_metadata(test::known_photo_jpeg()).exif;
    ASSERT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM"));
    // The item's 4-byte offset is big-endian.
    const auto offset = [](quint32 value) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.append(char((value >> shift) & 0xFF));
        }
        return bytes;
    };
    // An offset of 6 skips the "Exif\0\0" prefix. A prefix at offset 0 is skipped as well. An
    // offset past the end, a missing TIFF header, or an item shorter than the 4-byte offset each
    // give an empty block.
    const struct {
        const char* name;
        QByteArray item;
        QByteArray block;
    } cases[] = {
        {"offset 0", offset(0) + tiff, tiff},
        {"offset past a prefix", offset(6) + QByteArray("Exif\0\0", 6) + tiff, tiff},
        {"prefix at offset 0", offset(0) + QByteArray("Exif\0\0", 6) + tiff, tiff},
        {"offset past the end", offset(0xFFFFFFF0) + tiff, {}},
        {"no TIFF header", offset(0) + QByteArray(40, '\x11'), {}},
        {"shorter than the offset", QByteArray("\0\0", 2), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exif_block_after_offset(c.item), c.block);
    }
}

// AVIF and three JPEG XL layouts, with compressed brob boxes and with the metadata boxes after the
// codestream. All must hand over the known EXIF and XMP unchanged.
TEST(PhotoMetadata, HeifAndJxlHandOverTheirBlocksAndTheirOwnOrientationRules) {
    const PhotoMetadata known = read_photo_metadata(test::known_photo_jpeg(6));
    test::HeifOptions heif;
    heif.exif = known.exif;
    heif.xmp = known.xmp;
    test::JxlOptions jxl;
    jxl.exif = known.exif;
    jxl.xmp = known.xmp;
    // Copies of the JXL options that differ only in box compression or box placement.
    test::JxlOptions compressed = jxl;
    compressed.compressed_boxes = true;
    test::JxlOptions last = jxl;
    last.boxes_last = true;
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"AVIF", test::encode_heif(container_blocks::plain_picture(), heif)},
        {"JPEG XL", test::encode_jxl(container_blocks::plain_picture(), jxl)},
        {"JPEG XL, brob", test::encode_jxl(container_blocks::plain_picture(), compressed)},
        {"JPEG XL, boxes last", test::encode_jxl(container_blocks::plain_picture(), last)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty file means the encoder helper could not build it, and the rest of the case
        // would mean nothing.
        ASSERT_FALSE(c.file.isEmpty());
        const Picture picture = decode_picture_bytes(c.file);
        EXPECT_EQ(picture.source().metadata.exif, known.exif);
        EXPECT_EQ(picture.source().metadata.xmp, known.xmp);
        // An EXIF tag inside them is not applied: their decoders apply their own orientation.
        EXPECT_EQ(picture.source().orientation, 1);
        const test::ReadBack back =
            read_back(with_picture_facts(encode_jpeg(picture.pixels()), picture));
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
        EXPECT_EQ(back["Exif.Image.Orientation"], "1");
        EXPECT_EQ(back["Xmp.tiff.Orientation"], "1");
        // Cut short, the file's blocks are read as far as they go, without a word.
        ::testing::internal::CaptureStderr();
        // Half the file, 40 bytes, and nothing: each metadata reader must neither throw nor print.
        for (const qsizetype kept : {c.file.size() / 2, qsizetype(40), qsizetype(0)}) {
            EXPECT_NO_THROW((void)read_jxl_metadata(c.file.left(kept)));
            EXPECT_NO_THROW((void)read_heif_metadata(c.file.left(kept)));
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

// The orientation tag is read from the photo information wherever it is: a PNG's eXIf, a WebP's
// EXIF chunk, XMP where EXIF records none; Qt's readers report it only for JPEG and TIFF.
TEST(PhotoMetadata, TheOrientationTagIsReadFromEveryContainersInformation) {
    // Each container stores the tag in its own metadata. The decoded pixels must stay as stored in
    // every case while the tag is reported.
    const QImage& picture = container_blocks::plain_picture();
    const PhotoMetadata known = read_photo_metadata(test::known_photo_jpeg(6));
    // Only the XMP is kept, so the tag must come from tiff:Orientation.
    const PhotoMetadata xmp_only{{}, known.xmp, {}};
    const struct {
        const char* name;
        QByteArray file;
        int orientation;
    } cases[] = {
        {"JPEG", test::known_photo_jpeg(6), 6},
        {"PNG eXIf", with_photo_metadata(encode_png(picture), known, {picture.size(), 6}), 6},
        {"PNG eXIf, tag 3", with_photo_metadata(encode_png(picture), known, {picture.size(), 3}),
         3},
        {"PNG XMP alone", with_photo_metadata(encode_png(picture), xmp_only, {picture.size(), 6}),
         6},
        {"WebP EXIF",
         with_photo_metadata(encode_webp_at_quality(picture, 100), known, {picture.size(), 8}), 8},
        {"PNG without", encode_png(picture), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture decoded = decode_picture_bytes(c.file);
        EXPECT_EQ(decoded.source().orientation, c.orientation);
        // Size and pixels both match Qt's plain decode, so nothing was turned.
        EXPECT_EQ(decoded.pixels().size(), decode_image_bytes(c.file).size());  // as stored
        EXPECT_EQ(decoded.pixels(), decode_image_bytes(c.file));
    }
    // With no metadata, or with noise that parses as neither EXIF nor XMP, the tag defaults to 1.
    EXPECT_EQ(orientation_tag_in(PhotoMetadata{}), 1);
    EXPECT_EQ(orientation_tag_in(PhotoMetadata{QByteArray(50, '\x5A'), "<not xmp", {}}), 1);
}

}  // namespace
}  // namespace vexlora
