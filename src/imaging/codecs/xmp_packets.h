#pragma once
// XMP packets found in a file's bytes without parsing them. exiv2 parses every packet it reads,
// in time that grows with the square of the properties side by side, so the packet is taken out
// of the file before exiv2 reads the rest, counted cheaply, and parsed only where it is written
// into a new file.

#include <QByteArray>

namespace vexlora {

// Larger packets are dropped: no real photo's XMP comes near, and parsing one costs seconds.
inline constexpr int XMP_PACKET_LIMIT_BYTES = 4 * 1024 * 1024;
// So are packets with more properties: at 8,000 side by side exiv2 takes about 0.6 s, at 16,000
// about 3 s; a photo's own information, even with an editor's history, stays well below.
inline constexpr int XMP_PROPERTY_LIMIT = 5000;

struct SeparatedXmp {
    QByteArray packet;  // the file's (first) XMP packet as it holds it; empty for none
    // The file with every XMP packet made invisible to a metadata reader (and for a PNG, without
    // the text entries that are neither an EXIF nor an IPTC profile), for exiv2 to read the rest.
    QByteArray rest;
};

// For JPEG (APP1), WebP ("XMP " chunk), TIFF (tag 700 of the first directory) and PNG (iTXt
// "XML:com.adobe.xmp" or "Raw profile type xmp"); other files come back whole with no packet.
SeparatedXmp separated_xmp(const QByteArray& file);

// The elements and attributes (namespace declarations aside) of `packet`, counted in one pass
// that stops once the count exceeds `limit`. A packet declaring a document type, which XMP
// forbids and whose entities could hide markup, counts as beyond any limit.
int xmp_property_count(const QByteArray& packet, int limit);

// True for a packet within both limits.
bool is_xmp_packet_within_limits(const QByteArray& packet);

}  // namespace vexlora
