#pragma once
// A picture as the programs hold it: the working pixels and the facts its file brought with them
// (the orientation tag as stored, the photo information, the format), with what the edits since
// the load changed. One value from the decoder through the document or the batch pipeline and
// the tools to the encoder, so no fact travels beside the pixels.

#include <QByteArray>
#include <QImage>
#include <utility>

#include "imaging/codecs/photo_metadata.h"

namespace vexlora {

// What a result changes beyond its pixels' colours, as a tool's declaration states it. Scaling
// is not a change of geometry here: the pixels still lie as the file stored them, and the
// written dimensions always come from the pixels.
struct PictureChanges {
    // Turned, mirrored, straightened or cropped: the pixels lie as the user sees them, no
    // longer as the file stored them, so written files say orientation 1.
    bool geometry = false;
    // The turn the stored tag asks for was made, or overtaken by another turn or mirror:
    // Upright no longer applies.
    bool orientation = false;
    // Areas were made transparent or opaque.
    bool transparency = false;

    constexpr PictureChanges operator|(const PictureChanges& other) const {
        return {geometry || other.geometry, orientation || other.orientation,
                transparency || other.transparency};
    }
    constexpr bool operator==(const PictureChanges& other) const {
        return geometry == other.geometry && orientation == other.orientation &&
               transparency == other.transparency;
    }
};

inline constexpr PictureChanges PIXELS_ONLY{};
inline constexpr PictureChanges CHANGES_GEOMETRY{true, false, false};  // straighten, crop
inline constexpr PictureChanges TURNS_PICTURE{true, true, false};      // turn, mirror, upright
inline constexpr PictureChanges CHANGES_TRANSPARENCY{false, false, true};

// What the file said, as it was read.
struct SourceFacts {
    int orientation = 1;     // the tag as stored (imaging/orientation.h): reported, not applied
    PhotoMetadata metadata;  // EXIF, XMP and IPTC; empty for none
    QByteArray format;       // the decoder's name for it ("jpeg", "heif", "jxl"); empty for none
};

class Picture {
  public:
    Picture() = default;
    // Pixels with the facts of their file; a picture from no file (the clipboard's, a test's)
    // has none.
    Picture(QImage pixels, SourceFacts source = {})
        : pixels_(std::move(pixels)), source_(std::move(source)) {}

    const QImage& pixels() const { return pixels_; }
    const SourceFacts& source() const { return source_; }
    // What the edits since the load changed.
    PictureChanges changes() const { return changes_; }

    // The one place an edit's result meets the facts: the pixels are replaced and what the
    // edit changed is recorded.
    void replace_pixels(QImage result, PictureChanges made);
    // Back to a state recorded earlier (undo, redo, reset).
    void restore(QImage pixels, PictureChanges changes);

    // The tag Upright applies: the stored one until a turn made it or overtook it, then 1.
    int orientation_to_apply() const;
    // The tag a written file carries: the stored one while the pixels lie as stored (the copy
    // shows as the original does), 1 once their geometry changed.
    int written_orientation() const;
    // The corrections for writing these pixels with the source's metadata.
    MetadataCorrections metadata_corrections(bool drop_location = false) const;

  private:
    QImage pixels_;
    SourceFacts source_;
    PictureChanges changes_;
};

// `encoded` (the bytes an encoder made of the picture's pixels) carrying the source's photo
// information, corrected for the picture (imaging/codecs/photo_metadata.h).
QByteArray with_picture_facts(const QByteArray& encoded, const Picture& picture,
                              bool drop_location = false);

}  // namespace vexlora
