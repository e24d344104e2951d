#pragma once
// A photo with known information (made here with exiv2 on an encoded picture, never
// downloaded), and the information read back from a written file: by exiv2, and by exiftool as
// a second reader where it is installed.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QtEndian>
#include <exiv2/exiv2.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "imaging/codecs/jpeg.h"
#include "imaging/codecs/png.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

namespace vexlora::test {

inline constexpr char KNOWN_DATE[] = "2021:05:04 10:11:12";
inline constexpr char KNOWN_MODEL[] = "Testcam X100";
inline constexpr char KNOWN_CREATOR[] = "Ann Author";
inline constexpr char KNOWN_COPYRIGHT[] = "Ann Author 2021";

inline QByteArray bytes_of_exiv2_image(Exiv2::Image& image) {
    Exiv2::BasicIo& io = image.io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf data = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(data.pData_), int(data.size_));
}

// `encoded` with the known EXIF (date taken, camera model, GPS position, the orientation, a
// colour space of "uncalibrated", a stale pixel size and an embedded thumbnail), XMP and IPTC.
inline QByteArray with_known_metadata(const QByteArray& encoded, int orientation = 6) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
    Exiv2::ExifData exif;
    exif["Exif.Image.Model"] = std::string(KNOWN_MODEL);
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = std::string(KNOWN_DATE);
    exif["Exif.Photo.ColorSpace"] = uint16_t(0xFFFF);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
    Exiv2::URationalValue latitude;
    latitude.read("52/1 31/1 0/1");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    const QByteArray thumbnail = encode_jpeg(solid(8, 6, Qt::red));
    Exiv2::ExifThumb(exif).setJpegThumbnail(
        reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()), long(thumbnail.size()));
    image->setExifData(exif);
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.creator"] = std::string(KNOWN_CREATOR);
    xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
    xmp["Xmp.exif.GPSLatitude"] = std::string("52,31.0N");
    image->setXmpData(xmp);
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Copyright"] = std::string(KNOWN_COPYRIGHT);
    image->setIptcData(iptc);
    image->writeMetadata();
    return bytes_of_exiv2_image(*image);
}

inline QByteArray known_photo_jpeg(int orientation = 6) {
    return with_known_metadata(encode_jpeg(noisy_picture(40, 20)), orientation);
}

// Every field exiv2 reads from a file, by key ("Exif.Image.Model"), as text.
struct ReadBack {
    std::map<std::string, std::string> fields;
    bool has_thumbnail = false;

    std::optional<std::string> operator[](const std::string& key) const {
        const auto found = fields.find(key);
        return found == fields.end() ? std::nullopt : std::optional(found->second);
    }
    bool has_gps() const {
        for (const auto& [key, value] : fields) {
            if (key.rfind("Exif.GPSInfo.", 0) == 0 || key.rfind("Xmp.exif.GPS", 0) == 0) {
                return true;
            }
        }
        return false;
    }
    bool is_empty() const { return fields.empty(); }
};

// Nothing for a format exiv2 does not know (an icon).
inline ReadBack read_back(const QByteArray& file) {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    ReadBack back;
    const auto* data = reinterpret_cast<const Exiv2::byte*>(file.constData());
    if (Exiv2::ImageFactory::getType(data, long(file.size())) == Exiv2::ImageType::none) {
        return back;
    }
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, long(file.size()));
    image->readMetadata();
    for (const Exiv2::Exifdatum& datum : image->exifData()) {
        back.fields[datum.key()] = datum.toString();
    }
    for (const Exiv2::Xmpdatum& datum : image->xmpData()) {
        back.fields[datum.key()] = datum.toString();
    }
    for (const Exiv2::Iptcdatum& datum : image->iptcData()) {
        back.fields[datum.key()] = datum.toString();
    }
    back.has_thumbnail = Exiv2::ExifThumbC(image->exifData()).copy().size_ > 0;
    return back;
}

// exiftool's reading of one tag ("-DateTimeOriginal"), or nothing when exiftool is not
// installed.
inline std::optional<QString> exiftool_value(const QString& path, const QString& tag) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (program.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(program, {QStringLiteral("-s3"), QStringLiteral("-n"), tag, path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// --- Files as converters and cameras make them ---

inline QByteArray png_chunk(const char* type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk.append(type, 4).append(data);
    const quint32 crc = quint32(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4)));
    QByteArray checksum(4, '\0');
    qToBigEndian(crc, checksum.data());
    return chunk + checksum;
}

inline QByteArray zlib_compressed(const QByteArray& data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()));
    out.resize(qsizetype(size));
    return out;
}

// A PNG text entry: "tEXt", "zTXt" (compressed) or "iTXt" (uncompressed, UTF-8).
struct PngText {
    const char* type;
    QByteArray keyword;
    QByteArray text;
};

inline QByteArray png_text_chunk(const PngText& entry) {
    QByteArray data = entry.keyword + '\0';
    if (QByteArray(entry.type) == "zTXt") {
        data += '\0' + zlib_compressed(entry.text);
    } else if (QByteArray(entry.type) == "iTXt") {
        data += QByteArray(4, '\0') + entry.text;  // uncompressed, no language or translation
    } else {
        data += entry.text;
    }
    return png_chunk(entry.type, data);
}

// `png` with `chunks` right after its header.
inline QByteArray png_with_chunks(const QByteArray& png, const QByteArray& chunks) {
    constexpr int IHDR_END = 33;
    return png.left(IHDR_END) + chunks + png.mid(IHDR_END);
}

// ImageMagick's spelling of a profile as a text entry: name, length, hexadecimal lines.
inline QByteArray raw_profile_text(const char* name, const QByteArray& profile) {
    QByteArray text = QByteArray("\n") + name + "\n" +
                      QByteArray::number(profile.size()).rightJustified(8) + "\n";
    const QByteArray hex = profile.toHex();
    for (qsizetype at = 0; at < hex.size(); at += 72) {
        text += hex.mid(at, 72) + "\n";
    }
    return text;
}

inline constexpr char CONVERTER_AUTHOR[] = "Pat Photographer";
inline constexpr char CONVERTER_COPYRIGHT[] = "(c) Pat Photographer";
inline constexpr char CONVERTER_GPS_TEXT[] = "48/1, 51/1, 2380/100";

// The text entries a converter writes into a PNG made from a phone photo: the EXIF (with its
// GPS) as a raw profile and as "exif:" entries, the artist, copyright and description, and
// entries of its own. No XMP packet, so the field entries are the photo's information.
inline std::vector<PngText> converter_text_entries(const QByteArray& exif_block) {
    return {
        {"zTXt", "Raw profile type exif",
         raw_profile_text("exif", QByteArray("Exif\0\0", 6) + exif_block)},
        {"tEXt", "exif:GPSLatitude", CONVERTER_GPS_TEXT},
        {"tEXt", "exif:GPSLatitudeRef", "N"},
        {"tEXt", "exif:Model", KNOWN_MODEL},
        {"tEXt", "Author", CONVERTER_AUTHOR},
        {"tEXt", "Copyright", CONVERTER_COPYRIGHT},
        {"iTXt", "Description", "Harbour at dawn"},
        {"tEXt", "Title", "Dawn"},
        {"zTXt", "date:create", "2021-05-04T10:11:12+00:00"},
        {"tEXt", "Comment", "first light"},
        {"tEXt", "png:IHDR.bit-depth-orig", "8"},
    };
}

inline QByteArray png_with_texts(const QByteArray& png, const std::vector<PngText>& entries) {
    QByteArray chunks;
    for (const PngText& entry : entries) {
        chunks += png_text_chunk(entry);
    }
    return png_with_chunks(png, chunks);
}

// True when a JPEG holds a comment segment before its first scan.
inline bool has_jpeg_comment(const QByteArray& jpeg) {
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        const auto marker = static_cast<uint8_t>(jpeg[at + 1]);
        if (static_cast<uint8_t>(jpeg[at]) != 0xFF || marker == 0xDA) {
            return false;
        }
        if (marker == 0xFE) {
            return true;
        }
        at +=
            2 + (int(static_cast<uint8_t>(jpeg[at + 2])) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
    }
    return false;
}

}  // namespace vexlora::test
