#pragma once
// Which of a photo's metadata fields say where it was taken, for --strip-location and the
// editor's equivalent: by exiv2's key ("Exif.GPSInfo.GPSLatitude", "Xmp.iptcExt.LocationCreated
// [1]/exif:GPSLatitude", "Iptc.Application2.City"). Keys are looked up, never values parsed.

#include <string>

namespace vexlora {

// EXIF: the GPS directory and the pointer to it.
bool is_location_exif_key(const std::string& key);

// XMP: the exif:GPS* family wherever it is nested, the IPTC Extension's LocationCreated and
// LocationShown structures, the IPTC Core's and Photoshop's place names, and drone makers'
// own coordinates (DJI's drone-dji:GpsLatitude and the like, Pix4D's Camera:GPS*). Namespaces
// are told by their URI, so a file's choice of prefix changes nothing.
bool is_location_xmp_key(const std::string& key);

// IPTC-IIM: the place names (city, sublocation, province or state, country and its code,
// location code and name).
bool is_location_iptc_key(const std::string& key);

}  // namespace vexlora
