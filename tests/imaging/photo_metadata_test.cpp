// The photo's information: read at decoding, written by each encoder in the format's own form
// with what the edit made false corrected, and damaged or hostile metadata dropped in silence.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <string>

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
#include "imaging/picture.h"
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

struct Writer {
    const char* name;
    QByteArray (*encode)(const QImage&);
    bool holds_iptc;
};
const Writer WRITERS[] = {{"PNG", encode_png, false}, {"JPEG", encode_jpeg, true}};

QByteArray written(const Writer& writer, const QImage& image, const PhotoMetadata& metadata,
                   const MetadataCorrections& corrections) {
    return with_photo_metadata(writer.encode(image), metadata, corrections);
}

TEST(PhotoMetadata, DecodingKeepsTheSourcesInformation) {
    const Picture picture = decode_picture_bytes(test::known_photo_jpeg());
    EXPECT_EQ(picture.source().orientation, 6);
    EXPECT_FALSE(picture.source().metadata.exif.isEmpty());
    EXPECT_TRUE(picture.source().metadata.xmp.contains(KNOWN_CREATOR));
    EXPECT_FALSE(picture.source().metadata.iptc.isEmpty());
    EXPECT_TRUE(
        decode_picture_bytes(encode_png(test::solid(4, 4, Qt::blue))).source().metadata.is_empty());
}

TEST(PhotoMetadata, EachWriterCarriesItCorrectedForTheWrittenPicture) {
    const Picture source = decode_picture_bytes(test::known_photo_jpeg());
    const QImage edited = test::noisy_picture(17, 9);
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.name);
        const QByteArray file =
            written(writer, edited, source.source().metadata, {edited.size(), 6});
        const test::ReadBack back = read_back(file);
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
        EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
        EXPECT_EQ(back["Exif.GPSInfo.GPSLatitudeRef"], "N");
        EXPECT_EQ(back["Exif.GPSInfo.GPSLatitude"], "52/1 31/1 0/1");
        EXPECT_EQ(back["Exif.Image.Orientation"], "6");
        EXPECT_EQ(back["Xmp.tiff.Orientation"], "6");
        EXPECT_EQ(back["Exif.Photo.PixelXDimension"], "17");
        EXPECT_EQ(back["Exif.Photo.PixelYDimension"], "9");
        EXPECT_EQ(back["Exif.Photo.ColorSpace"], "1");
        EXPECT_FALSE(back.has_thumbnail);
        EXPECT_EQ(back["Xmp.dc.creator"], KNOWN_CREATOR);
        if (writer.holds_iptc) {
            EXPECT_EQ(back["Iptc.Application2.Copyright"], KNOWN_COPYRIGHT);
        }
        // The pixels are the encoder's, not encoded a second time.
        EXPECT_EQ(decode_image_bytes(file), decode_image_bytes(writer.encode(edited)));
    }
}

TEST(PhotoMetadata, PngHoldsItInEXifAndITXtAheadOfThePixels) {
    const Picture source = decode_picture_bytes(test::known_photo_jpeg());
    const QImage edited = test::noisy_picture(5, 5);
    const QByteArray file =
        written(WRITERS[0], edited, source.source().metadata, {edited.size(), 6});
    const qsizetype exif = file.indexOf("eXIf");
    const qsizetype xmp = file.indexOf("iTXtXML:com.adobe.xmp");
    const qsizetype pixels = file.indexOf("IDAT");
    ASSERT_GT(exif, 0);
    ASSERT_GT(xmp, 0);
    EXPECT_LT(exif, pixels);
    EXPECT_LT(xmp, pixels);
}

TEST(PhotoMetadata, SecondReaderSeesTheSameInformation) {
    const Picture source = decode_picture_bytes(test::known_photo_jpeg());
    const QImage edited = test::noisy_picture(12, 8);
    QTemporaryDir dir;
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.name);
        const QString path = test::write_bytes(
            dir, QStringLiteral("out.") + QString::fromLatin1(writer.name).toLower(),
            written(writer, edited, source.source().metadata, {edited.size(), 6}));
        const std::optional<QString> date = test::exiftool_value(path, "-DateTimeOriginal");
        if (!date) {
            GTEST_SKIP() << "exiftool is not installed";
        }
        EXPECT_EQ(*date, QString::fromLatin1(KNOWN_DATE));
        EXPECT_EQ(test::exiftool_value(path, "-Model"), QString::fromLatin1(KNOWN_MODEL));
        EXPECT_EQ(test::exiftool_value(path, "-Orientation"), QStringLiteral("6"));
        EXPECT_EQ(test::exiftool_value(path, "-GPSLatitude"), QStringLiteral("52.5166666666667"));
    }
}

// WebP's writer comes through the same function: its EXIF and XMP chunks. Qt's own WebP writer
// makes the file here when the image-formats plugin is installed.
TEST(PhotoMetadata, WebpHoldsItInItsOwnChunks) {
    const QImage image = test::noisy_picture(12, 8);
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "WEBP")) {
        GTEST_SKIP() << "no WebP writer";
    }
    const PhotoMetadata metadata = decode_picture_bytes(test::known_photo_jpeg()).source().metadata;
    const QByteArray file = with_photo_metadata(webp, metadata, {image.size(), 6, true});
    EXPECT_TRUE(file.contains("EXIF"));
    const test::ReadBack back = read_back(file);
    EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
    EXPECT_EQ(back["Exif.Image.Orientation"], "6");
    EXPECT_EQ(back["Xmp.dc.creator"], KNOWN_CREATOR);
    EXPECT_FALSE(back.has_gps());
    EXPECT_EQ(decode_image_bytes(file), decode_image_bytes(webp));
}

TEST(PhotoMetadata, OrientationWrittenIsTheOneAsked) {
    const struct {
        int source;
        int asked;
    } cases[] = {{6, 6}, {6, 1}, {3, 8}, {1, 1}, {1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.asked);
        const PhotoMetadata metadata =
            decode_picture_bytes(test::known_photo_jpeg(c.source)).source().metadata;
        const test::ReadBack back = read_back(with_photo_metadata(
            encode_jpeg(test::solid(4, 4, Qt::gray)), metadata, {QSize(4, 4), c.asked}));
        EXPECT_EQ(back["Exif.Image.Orientation"], std::to_string(c.asked));
        EXPECT_EQ(back["Xmp.tiff.Orientation"], std::to_string(c.asked));
    }
}

TEST(PhotoMetadata, DroppingTheLocationKeepsEverythingElse) {
    const PhotoMetadata metadata = decode_picture_bytes(test::known_photo_jpeg()).source().metadata;
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.name);
        const test::ReadBack back = read_back(
            written(writer, test::solid(4, 4, Qt::gray), metadata, {QSize(4, 4), 6, true}));
        EXPECT_FALSE(back.has_gps());
        EXPECT_FALSE(back["Exif.Image.GPSTag"]);
        EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
        EXPECT_EQ(back["Exif.Image.Model"], KNOWN_MODEL);
        EXPECT_EQ(back["Xmp.dc.creator"], KNOWN_CREATOR);
    }
}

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
    const int length = int(body.size()) + 2;
    return QByteArray("\xFF", 1) + marker + char(length >> 8) + char(length & 0xFF) + body;
}

// A JPEG whose first segment after the start is `segment`.
QByteArray jpeg_with_segment(const QByteArray& segment) {
    const QByteArray bare = encode_jpeg(test::noisy_picture(16, 12));
    return bare.left(2) + segment + bare.mid(2);
}

QByteArray png_with_chunk(const char* type, const QByteArray& data) {
    const QByteArray bare = encode_png(test::noisy_picture(16, 12));
    QByteArray chunk;
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.append(char((length >> shift) & 0xFF));
    }
    chunk.append(type, 4);
    chunk.append(data);
    const quint32 crc = quint32(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4)));
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.append(char((crc >> shift) & 0xFF));
    }
    constexpr int IHDR_END = 33;
    return bare.left(IHDR_END) + chunk + bare.mid(IHDR_END);
}

QByteArray little_endian_tiff(const QByteArray& after_header, quint32 first_ifd) {
    QByteArray tiff("II*\0", 4);
    for (int shift = 0; shift < 32; shift += 8) {
        tiff.append(char((first_ifd >> shift) & 0xFF));
    }
    return tiff + after_header;
}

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

TEST(PhotoMetadata, DamagedOrHostileMetadataIsDroppedInSilence) {
    const QByteArray known_exif =
        read_photo_metadata(test::known_photo_jpeg()).exif;  // a sound block to cut short
    ASSERT_GT(known_exif.size(), 40);
    // An IFD whose one entry (the camera model, 100 characters) points far past the block.
    QByteArray outside_entry("\x01\x00\x10\x01\x02\x00\x64\x00\x00\x00\x00\xFF\xFF\x7F", 14);
    outside_entry += QByteArray(4, '\0');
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        Picture picture;
        EXPECT_NO_THROW(picture = decode_picture_bytes(c.file));
        EXPECT_FALSE(picture.pixels().isNull());
        EXPECT_LT(picture.source().metadata.xmp.size(), XMP_PACKET_LIMIT_BYTES);
        for (const Writer& writer : WRITERS) {
            const QByteArray file = written(writer, picture.pixels(), picture.source().metadata,
                                            {picture.pixels().size(), 1});
            EXPECT_EQ(decode_image_bytes(file),
                      decode_image_bytes(writer.encode(picture.pixels())));
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

TEST(PhotoMetadata, AnOversizedXmpPacketCostsOnlyItself) {
    const QByteArray exif = read_photo_metadata(test::known_photo_jpeg()).exif;
    QByteArray file =
        png_with_chunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + huge_xmp_packet());
    const QByteArray sound = png_with_chunk("eXIf", exif);
    constexpr int IHDR_END = 33;
    const qsizetype exif_chunk = sound.indexOf("eXIf") - 4;
    file.insert(IHDR_END, sound.mid(exif_chunk, exif.size() + 12));
    const PhotoMetadata metadata = read_photo_metadata(file);
    EXPECT_TRUE(metadata.xmp.isEmpty());
    EXPECT_EQ(metadata.exif, exif);
}

TEST(PhotoMetadata, MetadataThatCannotBeParsedIsLeftOutOfTheWrittenFile) {
    const PhotoMetadata hostile{QByteArray(500, '\x5A'), QByteArray("<not xmp"),
                                QByteArray(70, '\x1C')};
    const QImage image = test::solid(5, 3, Qt::gray);
    ::testing::internal::CaptureStderr();
    for (const Writer& writer : WRITERS) {
        SCOPED_TRACE(writer.name);
        const QByteArray file = written(writer, image, hostile, {image.size(), 1});
        EXPECT_EQ(decode_image_bytes(file), decode_image_bytes(writer.encode(image)));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(PhotoMetadata, AnXmpPacketTooLargeForAJpegSegmentIsLeftOutAndTheRestWritten) {
    PhotoMetadata metadata = decode_picture_bytes(test::known_photo_jpeg()).source().metadata;
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.format"] = std::string(100 * 1024, 'b');
    std::string packet;
    Exiv2::XmpParser::encode(packet, xmp);
    metadata.xmp = QByteArray::fromStdString(packet);
    const QImage image = test::solid(5, 3, Qt::gray);
    const test::ReadBack back =
        read_back(with_photo_metadata(encode_jpeg(image), metadata, {image.size(), 6}));
    EXPECT_EQ(back["Exif.Photo.DateTimeOriginal"], KNOWN_DATE);
    EXPECT_FALSE(back["Xmp.dc.format"]);
}

// --- Containers whose libraries hand over the blocks ---

namespace container_blocks {

const QImage& plain_picture() {
    static const QImage picture =
        test::noisy_picture(16, 12).convertToFormat(QImage::Format_RGB888);
    return picture;
}

}  // namespace container_blocks

// HEIF's Exif item and JPEG XL's Exif box start with the offset to the TIFF header: the block is
// what follows it, with a JPEG segment's "Exif" prefix some writers keep left out.
TEST(PhotoMetadata, TheExifItemsOffsetToTheTiffHeaderIsFollowed) {
    const QByteArray tiff = read_photo_metadata(test::known_photo_jpeg()).exif;
    ASSERT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM"));
    const auto offset = [](quint32 value) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.append(char((value >> shift) & 0xFF));
        }
        return bytes;
    };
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

TEST(PhotoMetadata, HeifAndJxlHandOverTheirBlocksAndTheirOwnOrientationRules) {
    const PhotoMetadata known = read_photo_metadata(test::known_photo_jpeg(6));
    test::HeifOptions heif;
    heif.exif = known.exif;
    heif.xmp = known.xmp;
    test::JxlOptions jxl;
    jxl.exif = known.exif;
    jxl.xmp = known.xmp;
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
    const QImage& picture = container_blocks::plain_picture();
    const PhotoMetadata known = read_photo_metadata(test::known_photo_jpeg(6));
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
        EXPECT_EQ(decoded.pixels().size(), decode_image_bytes(c.file).size());  // as stored
        EXPECT_EQ(decoded.pixels(), decode_image_bytes(c.file));
    }
    EXPECT_EQ(orientation_tag_in(PhotoMetadata{}), 1);
    EXPECT_EQ(orientation_tag_in(PhotoMetadata{QByteArray(50, '\x5A'), "<not xmp", {}}), 1);
}

}  // namespace
}  // namespace vexlora
