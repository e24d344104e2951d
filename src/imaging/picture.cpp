/*
 * Keeps the working pixels, the source facts and the changes made since the load in one value.
 * From the accumulated changes it derives which orientation tag to apply and which to write.
 */
#include "imaging/picture.h"

#include <utility>

namespace vexlora {

void Picture::replace_pixels(QImage result, PictureChanges made) {
    pixels_ = std::move(result);
    // Changes only accumulate: once a flag is set it stays until restore() replaces the whole set.
    changes_ = changes_ | made;
}

void Picture::restore(QImage pixels, PictureChanges changes) {
    pixels_ = std::move(pixels);
    changes_ = changes;
}

int Picture::orientation_to_apply() const {
    // Example: stored tag 6; once a turn, mirror or Upright sets orientation, this returns 1, so
    // the stored turn is not made again.
    return changes_.orientation ? 1 : source_.orientation;
}

int Picture::written_orientation() const {
    // A crop alone (CHANGES_GEOMETRY) already writes 1, while orientation_to_apply still returns
    // the stored tag.
    return changes_.geometry ? 1 : source_.orientation;
}

MetadataCorrections Picture::metadata_corrections(bool drop_location) const {
    return MetadataCorrections{pixels_.size(), written_orientation(), drop_location};
}

QByteArray with_picture_facts(const QByteArray& encoded, const Picture& picture,
                              bool drop_location) {
    return with_photo_metadata(encoded, picture.source().metadata,
                               picture.metadata_corrections(drop_location));
}

}  // namespace vexlora
