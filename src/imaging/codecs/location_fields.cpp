/*
 * Decides whether a metadata key names a place, using only the key's text. EXIF and IPTC keys are
 * checked against fixed names or prefixes. An XMP key is first split by path_steps into
 * namespace-and-name steps, with each prefix resolved to its URI by namespace_of. is_location_step
 * then judges each step, and the key counts if any step matches.
 */
#include "imaging/codecs/location_fields.h"

#include <algorithm>
#include <cctype>
#include <exiv2/exiv2.hpp>
#include <utility>
#include <vector>

namespace vexlora {
namespace {

// rfind starting at position 0 can only match at the start, so "xGPS" does not start with "GPS".
bool starts_with(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

std::string lower(std::string text) {
    // Each char goes through unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool is_one_of(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&name](const char* candidate) { return name == candidate; });
}

// One step of an XMP path: a property in a namespace.
struct PathStep {
    std::string namespace_uri;
    std::string name;
};

constexpr char EXIF_NS[] = "http://ns.adobe.com/exif/1.0/";
constexpr char IPTC_EXTENSION_NS[] = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";
constexpr char IPTC_CORE_NS[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
constexpr char PHOTOSHOP_NS[] = "http://ns.adobe.com/photoshop/1.0/";
constexpr char DJI_NS[] = "http://www.dji.com/drone-dji/1.0/";
constexpr char PIX4D_CAMERA_NS[] = "http://pix4d.com/camera/1.0/";

// The namespace exiv2 knows by `prefix`; for the steps of a nested path, which carry the XMP
// toolkit's own prefixes, the standard prefixes of the namespaces looked for.
std::string namespace_of(const std::string& prefix) {
    try {
        // exiv2's registry is asked first; if it throws or returns nothing, the fixed table below
        // is used instead.
        const std::string known = Exiv2::XmpProperties::ns(prefix);
        if (!known.empty()) {
            return known;
        }
    } catch (...) {
    }
    static const std::pair<const char*, const char*> STANDARD_PREFIXES[] = {
        {"exif", EXIF_NS},
        {"Iptc4xmpExt", IPTC_EXTENSION_NS},
        {"Iptc4xmpCore", IPTC_CORE_NS},
        {"photoshop", PHOTOSHOP_NS},
        {"drone-dji", DJI_NS},
        {"Camera", PIX4D_CAMERA_NS},
    };
    for (const auto& [standard, uri] : STANDARD_PREFIXES) {
        if (prefix == standard) {
            return uri;
        }
    }
    return {};
}

// "Xmp.iptcExt.LocationCreated[1]/exif:GPSLatitude" → (Iptc4xmpExt, LocationCreated),
// (exif, GPSLatitude): the steps are split at '/', array indices cut off, and qualifiers
// ("/?xml:lang") are not steps.
std::vector<PathStep> path_steps(const std::string& key) {
    std::vector<PathStep> steps;
    // The search starts at 4 to skip the dot in "Xmp.", so "Xmp.dc" with no second dot yields no
    // steps.
    const size_t group_end = key.find('.', 4);
    if (!starts_with(key, "Xmp.") || group_end == std::string::npos) {
        return steps;
    }
    const std::string group = key.substr(4, group_end - 4);
    size_t at = group_end + 1;
    // The loop runs while at <= key.size() so the last step, which ends at the key's end, is still
    // read; after it, at becomes size + 1 and the loop stops.
    for (bool first = true; at <= key.size(); first = false) {
        const size_t end = std::min(key.find('/', at), key.size());
        std::string step = key.substr(at, end - at);
        step = step.substr(0, step.find('['));
        at = end + 1;
        // Empty pieces, from "//" or a trailing '/', and qualifiers such as "?xml:lang" add no
        // step.
        if (step.empty() || step[0] == '?') {
            continue;
        }
        // Only the first step takes its namespace from the group. A later step without a
        // prefix:name form is dropped, since its namespace cannot be told.
        const size_t colon = first ? std::string::npos : step.find(':');
        if (first) {
            steps.push_back({namespace_of(group), step});
        } else if (colon != std::string::npos) {
            steps.push_back({namespace_of(step.substr(0, colon)), step.substr(colon + 1)});
        }
    }
    return steps;
}

bool is_location_step(const PathStep& step) {
    const std::string& ns = step.namespace_uri;
    // For example, (exif, GPSAltitude) matches, while (exif, DateTimeOriginal) does not.
    if (ns == EXIF_NS || ns == PIX4D_CAMERA_NS) {
        return starts_with(step.name, "GPS");
    }
    if (ns == IPTC_EXTENSION_NS) {
        return is_one_of(step.name, {"LocationCreated", "LocationShown"});
    }
    if (ns == IPTC_CORE_NS) {
        return is_one_of(step.name, {"Location", "CountryCode"});
    }
    if (ns == PHOTOSHOP_NS) {
        return is_one_of(step.name, {"City", "State", "Country"});
    }
    if (ns == DJI_NS) {
        // DJI's firmware spells them in either case, and "Longtitude" in some models.
        return is_one_of(lower(step.name), {"gpslatitude", "gpslongitude", "gpslongtitude",
                                            "latitude", "longitude", "absolutealtitude"});
    }
    return false;
}

}  // namespace

bool is_location_exif_key(const std::string& key) {
    // Exif.Image.GPSTag is the IFD0 pointer to the GPS directory; dropping it together with the
    // directory leaves no dangling offset.
    return key == "Exif.Image.GPSTag" || starts_with(key, "Exif.GPSInfo.");
}

bool is_location_xmp_key(const std::string& key) {
    // A key is judged by every step, so "Xmp.iptcExt.LocationCreated[1]/Iptc4xmpExt:City" matches
    // at its first step even though City alone is not on any list.
    const std::vector<PathStep> steps = path_steps(key);
    return std::any_of(steps.begin(), steps.end(), is_location_step);
}

bool is_location_iptc_key(const std::string& key) {
    return is_one_of(key, {"Iptc.Application2.City", "Iptc.Application2.SubLocation",
                           "Iptc.Application2.ProvinceState", "Iptc.Application2.CountryCode",
                           "Iptc.Application2.CountryName", "Iptc.Application2.LocationCode",
                           "Iptc.Application2.LocationName"});
}

}  // namespace vexlora
