#pragma once
// libheif as the HEIF and AVIF readers call it: the functions, resolved from the library opened at
// the first such picture, the owners of what it allocates, and its errors as the editor's.

#include <libheif/heif.h>

#include <QString>

namespace vexlora {

// The functions this decoder calls, from the library opened at the first HEIF or AVIF picture.
#define VEXLORA_HEIF_FUNCTIONS(X)                        \
    X(heif_context_alloc)                                \
    X(heif_context_free)                                 \
    X(heif_context_get_primary_image_handle)             \
    X(heif_context_read_from_memory_without_copy)        \
    X(heif_context_read_from_reader)                     \
    X(heif_decode_image)                                 \
    X(heif_decoding_options_alloc)                       \
    X(heif_decoding_options_free)                        \
    X(heif_image_get_bits_per_pixel_range)               \
    X(heif_image_get_height)                             \
    X(heif_image_get_nclx_color_profile)                 \
    X(heif_image_get_plane_readonly)                     \
    X(heif_image_get_width)                              \
    X(heif_image_handle_free_auxiliary_types)            \
    X(heif_image_handle_get_auxiliary_image_handle)      \
    X(heif_image_handle_get_auxiliary_type)              \
    X(heif_image_handle_get_chroma_bits_per_pixel)       \
    X(heif_image_handle_get_color_profile_type)          \
    X(heif_image_handle_get_height)                      \
    X(heif_image_handle_get_list_of_auxiliary_image_IDs) \
    X(heif_image_handle_get_list_of_metadata_block_IDs)  \
    X(heif_image_handle_get_luma_bits_per_pixel)         \
    X(heif_image_handle_get_metadata)                    \
    X(heif_image_handle_get_metadata_content_type)       \
    X(heif_image_handle_get_metadata_size)               \
    X(heif_image_handle_get_nclx_color_profile)          \
    X(heif_image_handle_get_number_of_auxiliary_images)  \
    X(heif_image_handle_get_number_of_metadata_blocks)   \
    X(heif_image_handle_get_raw_color_profile)           \
    X(heif_image_handle_get_raw_color_profile_size)      \
    X(heif_image_handle_get_width)                       \
    X(heif_image_handle_has_alpha_channel)               \
    X(heif_image_handle_is_premultiplied_alpha)          \
    X(heif_image_handle_release)                         \
    X(heif_image_release)                                \
    X(heif_nclx_color_profile_free)

struct HeifFunctions {
#define VEXLORA_DECLARE(name) decltype(&::name) name = nullptr;
    VEXLORA_HEIF_FUNCTIONS(VEXLORA_DECLARE)
#undef VEXLORA_DECLARE
};

// Loaded once per process; a failure is thrown again at the next picture (and retried).
const HeifFunctions& heif(const QString& format_name = QStringLiteral("HEIF"));

struct ContextFree {
    void operator()(heif_context* context) const { heif().heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif().heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif().heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const {
        heif().heif_decoding_options_free(options);
    }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const {
        heif().heif_nclx_color_profile_free(nclx);
    }
};

// Throws the editor's description of a libheif error (std::length_error beyond the size limit,
// std::runtime_error otherwise); nothing for heif_error_Ok.
void check(const heif_error& error, const QString& name);

}  // namespace vexlora
