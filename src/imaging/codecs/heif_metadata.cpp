// The photo information a HEIF or AVIF file attaches to its primary image, as libheif hands it
// over.
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/codecs/heif.h"
#include "imaging/codecs/heif_library.h"
#include "imaging/codecs/quiet_decoding.h"

namespace vexlora {
namespace {

// The items of one type ("Exif", "mime") attached to the picture.
std::vector<heif_item_id> metadata_ids(const heif_image_handle* handle, const char* type) {
    const int count = heif().heif_image_handle_get_number_of_metadata_blocks(handle, type);
    if (count <= 0) {
        return {};
    }
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    const int listed =
        heif().heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
    ids.resize(std::size_t(std::clamp(listed, 0, count)));
    return ids;
}

// An item's bytes as stored; empty for none and for more than any photo's information.
QByteArray metadata_block(const heif_image_handle* handle, heif_item_id id) {
    const size_t size = heif().heif_image_handle_get_metadata_size(handle, id);
    if (size == 0 || size > size_t(XMP_PACKET_LIMIT_BYTES)) {
        return {};
    }
    QByteArray block(qsizetype(size), '\0');
    return heif().heif_image_handle_get_metadata(handle, id, block.data()).code == heif_error_Ok
               ? block
               : QByteArray();
}

QByteArray exif_block(const heif_image_handle* handle) {
    for (const heif_item_id id : metadata_ids(handle, "Exif")) {
        const QByteArray block = exif_block_after_offset(metadata_block(handle, id));
        if (!block.isEmpty()) {
            return block;
        }
    }
    return {};
}

// XMP is a "mime" item of the RDF content type; other "mime" items are not photo information.
QByteArray xmp_block(const heif_image_handle* handle) {
    for (const heif_item_id id : metadata_ids(handle, "mime")) {
        const char* content = heif().heif_image_handle_get_metadata_content_type(handle, id);
        if (content != nullptr && std::strcmp(content, "application/rdf+xml") == 0) {
            return metadata_block(handle, id);
        }
    }
    return {};
}

}  // namespace

PhotoMetadata read_heif_metadata(const QByteArray& bytes) {
    PhotoMetadata metadata;
    const SilencedStandardError silenced;  // libheif's decoders' complaints about damage
    try {
        const std::unique_ptr<heif_context, ContextFree> context(heif().heif_context_alloc());
        if (!context || heif().heif_context_read_from_memory_without_copy(
                                  context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
                                .code != heif_error_Ok) {
            return metadata;
        }
        heif_image_handle* raw_handle = nullptr;
        if (heif().heif_context_get_primary_image_handle(context.get(), &raw_handle).code !=
            heif_error_Ok) {
            return metadata;
        }
        const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
        metadata.exif = exif_block(handle.get());
        metadata.xmp = xmp_block(handle.get());
    } catch (const std::exception&) {
        return PhotoMetadata{};  // the library could not be opened: the decoder has said so
    }
    return metadata;
}

}  // namespace vexlora
