#include "imaging/codecs/photo_metadata.h"

#include <QtEndian>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>

#include "imaging/codecs/location_fields.h"
#include "imaging/codecs/png_chunks.h"
#include "imaging/codecs/png_text.h"
#include "imaging/codecs/xmp_packets.h"

namespace vexlora {
namespace {

// exiv2's XMP toolkit is not safe to enter from two threads, and the batch tool decodes several
// pictures at once; the metadata is small, so one lock costs nothing worth counting.
std::mutex& exiv2_lock() {
    static std::mutex lock;
    return lock;
}

// exiv2 writes its warnings to standard error unless told otherwise: damaged metadata is
// dropped in silence, like every other library's complaint about a picture.
void quiet_exiv2() {
    static const bool quiet = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::XmpParser::initialize();
        return true;
    }();
    (void)quiet;
}

const Exiv2::byte* bytes_of(const QByteArray& data) {
    return reinterpret_cast<const Exiv2::byte*>(data.constData());
}

QByteArray byte_array(const Exiv2::byte* data, long size) {
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// Tags that describe how a TIFF stores its pixels, its embedded profile and its thumbnail: they
// are true only of the file they came from.
constexpr const char* SOURCE_LAYOUT_TAGS[] = {
    "Exif.Image.ImageWidth",
    "Exif.Image.ImageLength",
    "Exif.Image.BitsPerSample",
    "Exif.Image.Compression",
    "Exif.Image.PhotometricInterpretation",
    "Exif.Image.StripOffsets",
    "Exif.Image.SamplesPerPixel",
    "Exif.Image.RowsPerStrip",
    "Exif.Image.StripByteCounts",
    "Exif.Image.PlanarConfiguration",
    "Exif.Image.TileWidth",
    "Exif.Image.TileLength",
    "Exif.Image.TileOffsets",
    "Exif.Image.TileByteCounts",
    "Exif.Image.InterColorProfile",
    "Exif.Image.SubIFDs",
    "Exif.Image.NewSubfileType",
    "Exif.Image.Predictor",
    "Exif.Image.ExtraSamples",
    "Exif.Image.SampleFormat",
};

void erase_key(Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found != exif.end()) {
        exif.erase(found);
    }
}

void erase_key(Exiv2::XmpData& xmp, const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found != xmp.end()) {
        xmp.erase(found);
    }
}

QByteArray encoded_exif(const Exiv2::ExifData& exif) {
    if (exif.empty()) {
        return {};
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return blob.empty() ? QByteArray() : byte_array(blob.data(), long(blob.size()));
}

QByteArray encoded_iptc(const Exiv2::IptcData& iptc) {
    if (iptc.empty()) {
        return {};
    }
    const Exiv2::DataBuf buffer = Exiv2::IptcParser::encode(iptc);
    return byte_array(buffer.pData_, buffer.size_);
}

// Each part on its own, so one that exiv2 refuses costs only itself.
template <typename Part>
QByteArray read_part(Part&& part) {
    try {
        return part();
    } catch (...) {
        return {};
    }
}

void correct_exif(Exiv2::ExifData& exif, const MetadataCorrections& corrections) {
    for (const char* key : SOURCE_LAYOUT_TAGS) {
        erase_key(exif, key);
    }
    erase_key(exif, "Exif.Image.XMLPacket");  // XMP travels as the packet
    Exiv2::ExifThumb(exif).erase();
    if (corrections.drop_location) {
        for (auto it = exif.begin(); it != exif.end();) {
            it = is_location_exif_key(it->key()) ? exif.erase(it) : std::next(it);
        }
    }
    if (corrections.size.isValid()) {
        exif["Exif.Photo.PixelXDimension"] = uint32_t(corrections.size.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(corrections.size.height());
    }
    exif["Exif.Photo.ColorSpace"] = uint16_t(1);  // sRGB: the pixels were converted
    if (exif.findKey(Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex")) != exif.end()) {
        exif["Exif.Iop.InteroperabilityIndex"] = std::string("R98");
    }
    const bool has_orientation =
        exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end();
    if (has_orientation || corrections.orientation != 1) {
        exif["Exif.Image.Orientation"] = uint16_t(corrections.orientation);
    }
}

void correct_xmp(Exiv2::XmpData& xmp, const MetadataCorrections& corrections) {
    for (const char* key : {"Xmp.tiff.ImageWidth", "Xmp.tiff.ImageLength", "Xmp.tiff.BitsPerSample",
                            "Xmp.tiff.Compression", "Xmp.tiff.PhotometricInterpretation",
                            "Xmp.tiff.SamplesPerPixel", "Xmp.photoshop.ICCProfile"}) {
        erase_key(xmp, key);
    }
    if (corrections.drop_location) {
        for (auto it = xmp.begin(); it != xmp.end();) {
            it = is_location_xmp_key(it->key()) ? xmp.erase(it) : std::next(it);
        }
    }
    const auto set_if_present = [&xmp](const char* key, const std::string& value) {
        if (xmp.findKey(Exiv2::XmpKey(key)) != xmp.end()) {
            xmp[key] = value;
        }
    };
    if (corrections.size.isValid()) {
        set_if_present("Xmp.exif.PixelXDimension", std::to_string(corrections.size.width()));
        set_if_present("Xmp.exif.PixelYDimension", std::to_string(corrections.size.height()));
    }
    set_if_present("Xmp.exif.ColorSpace", "1");
    set_if_present("Xmp.tiff.Orientation", std::to_string(corrections.orientation));
}

// The parts as the written file holds them; a part exiv2 cannot parse is left out.
struct CorrectedParts {
    Exiv2::ExifData exif;
    std::string xmp;
    Exiv2::IptcData iptc;
};

CorrectedParts corrected_parts(const PhotoMetadata& metadata,
                               const MetadataCorrections& corrections) {
    CorrectedParts parts;
    try {
        if (!metadata.exif.isEmpty()) {
            Exiv2::ExifParser::decode(parts.exif, bytes_of(metadata.exif),
                                      uint32_t(metadata.exif.size()));
            correct_exif(parts.exif, corrections);
        }
    } catch (...) {
        parts.exif.clear();
    }
    try {
        Exiv2::XmpData xmp;
        if (!metadata.xmp.isEmpty() && is_xmp_packet_within_limits(metadata.xmp) &&
            Exiv2::XmpParser::decode(xmp, metadata.xmp.toStdString()) == 0) {
            correct_xmp(xmp, corrections);
            if (!xmp.empty()) {
                Exiv2::XmpParser::encode(parts.xmp, xmp, Exiv2::XmpParser::useCompactFormat);
            }
        }
    } catch (...) {
        parts.xmp.clear();
    }
    try {
        if (!metadata.iptc.isEmpty() &&
            Exiv2::IptcParser::decode(parts.iptc, bytes_of(metadata.iptc),
                                      uint32_t(metadata.iptc.size())) != 0) {
            parts.iptc.clear();
        }
        if (corrections.drop_location) {
            for (auto it = parts.iptc.begin(); it != parts.iptc.end();) {
                it = is_location_iptc_key(it->key()) ? parts.iptc.erase(it) : std::next(it);
            }
        }
    } catch (...) {
        parts.iptc.clear();
    }
    return parts;
}

// PNG: eXIf and an iTXt "XML:com.adobe.xmp", the forms readers look for, right after IHDR
// (both must come before the pixel data). PNG has no form for IPTC, which stays out.
constexpr int PNG_IHDR_END = PNG_SIGNATURE_BYTES + PNG_CHUNK_OVERHEAD + 13;

QByteArray png_with_parts(const QByteArray& png, const CorrectedParts& parts) {
    QByteArray chunks;
    const QByteArray exif = encoded_exif(parts.exif);
    if (!exif.isEmpty()) {
        append_png_chunk(chunks, "eXIf", exif.constData(), exif.size());
    }
    if (!parts.xmp.empty()) {
        // keyword, its terminator, no compression (flag and method), empty language and
        // translated keyword
        QByteArray text("XML:com.adobe.xmp\0\0\0\0\0", 22);
        text += QByteArray::fromStdString(parts.xmp);
        append_png_chunk(chunks, "iTXt", text.constData(), text.size());
    }
    if (chunks.isEmpty() || png.size() < PNG_IHDR_END || !starts_png(png) ||
        png.mid(12, 4) != "IHDR") {
        return png;
    }
    QByteArray result;
    result.reserve(png.size() + chunks.size());
    result += png.left(PNG_IHDR_END);
    result += chunks;
    result.append(png.constData() + PNG_IHDR_END, png.size() - PNG_IHDR_END);
    return result;
}

// JPEG and WebP: exiv2 writes each format's own segments or chunks, copying the compressed
// pixels as they are.
QByteArray written_by_exiv2(const QByteArray& encoded, const CorrectedParts& parts, bool with_xmp,
                            bool with_iptc) {
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(bytes_of(encoded), long(encoded.size()));
    if (image.get() == nullptr) {
        return encoded;
    }
    image->setExifData(parts.exif);
    if (with_xmp && !parts.xmp.empty()) {
        image->setXmpPacket(parts.xmp);
        image->writeXmpFromPacket(true);
    }
    if (with_iptc) {
        image->setIptcData(parts.iptc);
    }
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return byte_array(written.pData_, written.size_);
}

bool is_jpeg(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xD8\xFF");
}

bool is_webp(const QByteArray& bytes) {
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

// A PNG's text entries that name a field of the photo's information, and that field in XMP.
struct PngTextField {
    const char* keyword;
    const char* xmp_key;
    Exiv2::TypeId type;
};
constexpr PngTextField PNG_TEXT_FIELDS[] = {
    {"Title", "Xmp.dc.title", Exiv2::langAlt},
    {"Author", "Xmp.dc.creator", Exiv2::xmpSeq},
    {"Description", "Xmp.dc.description", Exiv2::langAlt},
    {"Copyright", "Xmp.dc.rights", Exiv2::langAlt},
    {"Software", "Xmp.xmp.CreatorTool", Exiv2::xmpText},
    {"Comment", "Xmp.exif.UserComment", Exiv2::langAlt},
};

void add_xmp_text(Exiv2::XmpData& xmp, const PngTextField& field, const std::string& text) {
    const Exiv2::XmpKey key(field.xmp_key);
    if (xmp.findKey(key) != xmp.end()) {
        return;  // the first entry of a keyword counts
    }
    if (field.type == Exiv2::langAlt) {
        Exiv2::LangAltValue value;
        value.value_["x-default"] = text;
        xmp.add(key, &value);
    } else if (field.type == Exiv2::xmpSeq) {
        Exiv2::XmpArrayValue value(Exiv2::xmpSeq);
        value.read(text);
        xmp.add(key, &value);
    } else {
        Exiv2::XmpTextValue value(text);
        xmp.add(key, &value);
    }
}

// An XMP packet made of a PNG's field entries; empty for none. Made, never parsed.
QByteArray xmp_of_png_text_fields(const QByteArray& png) {
    Exiv2::XmpData xmp;
    for (const PngTextEntry& entry : png_text_entries(png, XMP_PACKET_LIMIT_BYTES)) {
        for (const PngTextField& field : PNG_TEXT_FIELDS) {
            if (entry.keyword == field.keyword && !entry.too_large && !entry.text.isEmpty()) {
                add_xmp_text(xmp, field, entry.text.toStdString());
            }
        }
    }
    std::string packet;
    if (xmp.empty() ||
        Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0) {
        return {};
    }
    return QByteArray::fromStdString(packet);
}

}  // namespace

PhotoMetadata read_photo_metadata(const QByteArray& file_bytes) {
    PhotoMetadata metadata;
    if (file_bytes.isEmpty()) {
        return metadata;
    }
    // exiv2 reads the rest with the XMP taken out, so it never parses a packet.
    const SeparatedXmp separated = separated_xmp(file_bytes);
    const QByteArray& readable = separated.rest;
    const std::lock_guard<std::mutex> guard(exiv2_lock());
    quiet_exiv2();
    Exiv2::Image::AutoPtr image;
    try {
        image = Exiv2::ImageFactory::open(bytes_of(readable), long(readable.size()));
        if (image.get() == nullptr) {
            return metadata;
        }
        image->readMetadata();
    } catch (...) {
        return metadata;
    }
    metadata.exif = read_part([&] {
        Exiv2::ExifData exif = image->exifData();
        erase_key(exif, "Exif.Image.XMLPacket");  // a TIFF's XMP (blanked): the packet is apart
        return encoded_exif(exif);
    });
    metadata.xmp = is_xmp_packet_within_limits(separated.packet) ? separated.packet : QByteArray();
    if (metadata.xmp.isEmpty() && starts_png(file_bytes)) {
        metadata.xmp = read_part([&] { return xmp_of_png_text_fields(file_bytes); });
    }
    metadata.iptc = read_part([&] { return encoded_iptc(image->iptcData()); });
    return metadata;
}

QByteArray with_photo_metadata(const QByteArray& encoded, const PhotoMetadata& metadata,
                               const MetadataCorrections& corrections) {
    if (metadata.is_empty()) {
        return encoded;
    }
    const std::lock_guard<std::mutex> guard(exiv2_lock());
    quiet_exiv2();
    const CorrectedParts parts = corrected_parts(metadata, corrections);
    if (starts_png(encoded)) {
        return png_with_parts(encoded, parts);
    }
    if (!is_jpeg(encoded) && !is_webp(encoded)) {
        return encoded;
    }
    // A part the format cannot hold (a JPEG segment holds 64 KB) is left out, the largest
    // first; the picture is written whatever happens.
    for (const auto& [with_xmp, with_iptc] :
         {std::pair{true, true}, std::pair{false, true}, std::pair{false, false}}) {
        try {
            return written_by_exiv2(encoded, parts, with_xmp, with_iptc);
        } catch (...) {
        }
    }
    return encoded;
}

namespace {

int exif_orientation(const QByteArray& exif) {
    if (exif.isEmpty()) {
        return 0;
    }
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, bytes_of(exif), uint32_t(exif.size()));
    const auto found = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    return found == data.end() || found->count() == 0 ? 0 : int(found->toLong());
}

int xmp_orientation(const QByteArray& xmp) {
    Exiv2::XmpData data;
    if (xmp.isEmpty() || Exiv2::XmpParser::decode(data, xmp.toStdString()) != 0) {
        return 0;
    }
    const auto found = data.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    return found == data.end() ? 0 : int(found->toLong());
}

bool is_orientation_tag(int tag) {
    return tag >= 1 && tag <= 8;
}

// 0 where the part records none or cannot be parsed.
template <typename Reading>
int orientation_read(Reading&& reading) {
    try {
        return reading();
    } catch (...) {
        return 0;
    }
}

}  // namespace

int orientation_tag_in(const PhotoMetadata& metadata) {
    const std::lock_guard<std::mutex> guard(exiv2_lock());
    quiet_exiv2();
    const int exif = orientation_read([&] { return exif_orientation(metadata.exif); });
    if (is_orientation_tag(exif)) {
        return exif;
    }
    const int xmp = orientation_read([&] { return xmp_orientation(metadata.xmp); });
    return is_orientation_tag(xmp) ? xmp : 1;
}

QByteArray exif_block_after_offset(const QByteArray& item) {
    if (item.size() < 4) {
        return {};
    }
    const qint64 offset = qFromBigEndian<quint32>(item.constData());
    if (offset > item.size() - 4) {
        return {};
    }
    QByteArray block = item.mid(4 + qsizetype(offset));
    if (block.startsWith(QByteArray("Exif\0\0", 6))) {
        block.remove(0, 6);  // the JPEG segment's prefix, which some writers keep
    }
    const bool tiff =
        block.startsWith(QByteArray("II*\0", 4)) || block.startsWith(QByteArray("MM\0*", 4));
    return tiff ? block : QByteArray();
}

}  // namespace vexlora
