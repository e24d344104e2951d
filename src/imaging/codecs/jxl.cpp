/*
 * Decodes JPEG XL through libjxl and its thread runner, both opened by soname at run time and
 * resolved once into a table of function pointers that every call goes through. Three readers
 * share that table. declared_jxl_size feeds a device in chunks until the basic information gives
 * the picture's size. decode_jxl turns the first frame of an in-memory file into RGBA of 8 or 16
 * bits per sample. read_jxl_metadata walks only the container's boxes to collect Exif and XMP. A
 * library that cannot be loaded makes decode_jxl throw; the size and metadata readers catch that
 * and return nothing or empty parts.
 */
#include "imaging/codecs/jxl.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/version.h>

#include <QColorSpace>
#include <QSize>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "imaging/codecs/codec_library.h"
#include "imaging/codecs/colour_model.h"
#include "imaging/codecs/decoded_size.h"
#include "imaging/codecs/quiet_decoding.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// The functions this decoder calls, from the libraries opened at the first JPEG XL picture.
#define VEXLORA_JXL_FUNCTIONS(X)          \
    X(JxlDecoderCloseInput)               \
    X(JxlDecoderCreate)                   \
    X(JxlDecoderDestroy)                  \
    X(JxlDecoderGetBasicInfo)             \
    X(JxlDecoderGetBoxType)               \
    X(JxlDecoderGetColorAsEncodedProfile) \
    X(JxlDecoderGetColorAsICCProfile)     \
    X(JxlDecoderGetICCProfileSize)        \
    X(JxlDecoderImageOutBufferSize)       \
    X(JxlDecoderProcessInput)             \
    X(JxlDecoderReleaseBoxBuffer)         \
    X(JxlDecoderReleaseInput)             \
    X(JxlDecoderSetBoxBuffer)             \
    X(JxlDecoderSetDecompressBoxes)       \
    X(JxlDecoderSetImageOutBuffer)        \
    X(JxlDecoderSetInput)                 \
    X(JxlDecoderSetParallelRunner)        \
    X(JxlDecoderSubscribeEvents)
// Kept apart from the decoder's list because these functions are resolved from the second library,
// libjxl_threads.
#define VEXLORA_JXL_THREADS_FUNCTIONS(X)              \
    X(JxlThreadParallelRunnerCreate)                  \
    X(JxlThreadParallelRunnerDestroy)                 \
    X(JxlThreadParallelRunnerDefaultNumWorkerThreads) \
    X(JxlThreadParallelRunner)

// The sonames this version's headers name.
#if JPEGXL_MAJOR_VERSION == 0
#define VEXLORA_JXL_SONAME_VERSION \
    VEXLORA_JXL_TEXT(JPEGXL_MAJOR_VERSION) "." VEXLORA_JXL_TEXT(JPEGXL_MINOR_VERSION)
#else
// With a nonzero major version the soname carries that number alone; with major 0 it carries major
// and minor.
#define VEXLORA_JXL_SONAME_VERSION VEXLORA_JXL_TEXT(JPEGXL_MAJOR_VERSION)
#endif
// Two steps, so the version macro is expanded to its number before # turns it into text; quoting
// it directly would give the macro's name.
#define VEXLORA_JXL_TEXT(number) VEXLORA_JXL_QUOTED(number)
#define VEXLORA_JXL_QUOTED(number) #number
constexpr const char* JXL_LIBRARY = "libjxl.so." VEXLORA_JXL_SONAME_VERSION;
constexpr const char* JXL_THREADS_LIBRARY = "libjxl_threads.so." VEXLORA_JXL_SONAME_VERSION;

struct JxlFunctions {
// One pointer per function, typed from the header's own declaration, so each call through it
// checks its arguments as a direct call would.
#define VEXLORA_DECLARE(name) decltype(&::name) name = nullptr;
    VEXLORA_JXL_FUNCTIONS(VEXLORA_DECLARE)
    VEXLORA_JXL_THREADS_FUNCTIONS(VEXLORA_DECLARE)
#undef VEXLORA_DECLARE
};

// Loaded once per process; a failure is thrown again at the next picture (and retried).
const JxlFunctions& jxl() {
    // A function-local static is built once, on the first call, even when several threads call at
    // once; if the lambda throws, the static stays unbuilt and the next call runs the lambda
    // again.
    static const JxlFunctions functions = [] {
        const QString format = QStringLiteral("JPEG XL");
        JxlFunctions loaded;
// The macro uses the names `library` and `soname`, which each block below declares for its own
// library, so one macro serves both lists.
#define VEXLORA_RESOLVE(name) \
    loaded.name =             \
        reinterpret_cast<decltype(&::name)>(codec_library_symbol(library, soname, #name, format));
        {
            void* library = open_codec_library(JXL_LIBRARY, format);
            const char* soname = JXL_LIBRARY;
            VEXLORA_JXL_FUNCTIONS(VEXLORA_RESOLVE)
        }
        {
            void* library = open_codec_library(JXL_THREADS_LIBRARY, format);
            const char* soname = JXL_THREADS_LIBRARY;
            VEXLORA_JXL_THREADS_FUNCTIONS(VEXLORA_RESOLVE)
        }
#undef VEXLORA_RESOLVE
        return loaded;
    }();
    return functions;
}

// Deleters for unique_ptr, so the decoder and the runner are freed through the loaded pointers on
// every way out, throws included.
struct DecoderDestroy {
    void operator()(JxlDecoder* decoder) const { jxl().JxlDecoderDestroy(decoder); }
};
struct RunnerDestroy {
    void operator()(void* runner) const { jxl().JxlThreadParallelRunnerDestroy(runner); }
};

// TRUNCATED is for input that runs out before the picture is complete; DAMAGED is for the
// library's other failures.
const char* const TRUNCATED = "The JPEG XL data is incomplete (the file is truncated or damaged).";
const char* const DAMAGED = "The JPEG XL data cannot be decoded: the file is truncated or damaged.";

// All four parts must match. An sRGB given only as an ICC profile misses this test and goes
// through the profile path below.
bool is_srgb(const JxlColorEncoding& encoding) {
    return encoding.color_space == JXL_COLOR_SPACE_RGB &&
           encoding.white_point == JXL_WHITE_POINT_D65 &&
           encoding.primaries == JXL_PRIMARIES_SRGB &&
           encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The colour space the pixels come out in; invalid where they are sRGB already or the
// description is one Qt does not read (grey, which Qt converts only from RGB).
QColorSpace data_colour_space(const JxlDecoder* decoder) {
    // The description is asked for first as an encoded one; pixels already in sRGB need no
    // conversion, so nothing is returned for them.
    JxlColorEncoding encoding{};
    if (jxl().JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                 &encoding) == JXL_DEC_SUCCESS &&
        is_srgb(encoding)) {
        return {};
    }
    // Otherwise the profile is fetched as ICC bytes; a failed query or an empty profile gives
    // nothing.
    size_t size = 0;
    if (jxl().JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0) {
        return {};
    }
    QByteArray profile(qsizetype(size), '\0');
    // A profile whose colour model is not RGB also gives an invalid space, so those pixels are
    // left unconverted.
    if (jxl().JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                             reinterpret_cast<uint8_t*>(profile.data()),
                                             size) != JXL_DEC_SUCCESS ||
        icc_colour_model(profile) != ColourModel::Rgb) {
        return {};
    }
    return QColorSpace::fromIccProfile(profile);
}

// The size decode_jxl checks and declared_jxl_size reports: the picture's as decoded, whose sides
// the header's orientation can swap.
DeclaredSize declared_size_of(const JxlBasicInfo& info) {
    // Orientations from JXL_ORIENT_TRANSPOSE upward turn the picture a quarter, so a 4000 × 3000
    // codestream with one of them decodes as 3000 × 4000.
    const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
    const uint32_t width = turned ? info.ysize : info.xsize;
    const uint32_t height = turned ? info.xsize : info.ysize;
    // Sides are clamped to INT32_MAX so they stay non-negative as int. More than 8 bits per sample
    // is counted as 16-bit RGBA, which is 64 bits per pixel.
    return DeclaredSize{QSize(int(std::min<uint32_t>(width, INT32_MAX)),
                              int(std::min<uint32_t>(height, INT32_MAX))),
                        info.bits_per_sample > 8 ? 64 : 32};
}

// The basic information comes within a codestream's first bytes; a container may put other
// boxes (EXIF, XMP) before it, within this much.
constexpr qint64 HEADER_READ_LIMIT = qint64{4} << 20;
// With 4096-byte chunks, the 4 MiB limit allows at most 1024 reads.
constexpr qint64 HEADER_CHUNK = 4096;

}  // namespace

// Reads from offset 0 whatever the device's position. Every failure, including a library that
// cannot be loaded, gives nothing instead of an exception.
std::optional<DeclaredSize> declared_jxl_size(QIODevice& device) {
    try {
        const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(jxl().JxlDecoderCreate(nullptr));
        if (!decoder || !device.seek(0) ||
            jxl().JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS) {
            return std::nullopt;
        }
        QByteArray pending;  // what the decoder has not taken yet, and the next chunk
        qint64 read = 0;
        for (;;) {
            const QByteArray chunk = device.read(HEADER_CHUNK);
            read += chunk.size();
            // An empty read means the device ended before the basic information came. The limit
            // stops a file whose header never arrives.
            if (chunk.isEmpty() || read > HEADER_READ_LIMIT) {
                return std::nullopt;
            }
            pending += chunk;
            const SilencedStandardError silenced;
            if (jxl().JxlDecoderSetInput(decoder.get(),
                                         reinterpret_cast<const uint8_t*>(pending.constData()),
                                         size_t(pending.size())) != JXL_DEC_SUCCESS) {
                return std::nullopt;
            }
            const JxlDecoderStatus status = jxl().JxlDecoderProcessInput(decoder.get());
            // The decoder gives its input back before the buffer is replaced, and reports how many
            // trailing bytes it did not consume.
            const size_t unread = jxl().JxlDecoderReleaseInput(decoder.get());
            if (status == JXL_DEC_BASIC_INFO) {
                JxlBasicInfo info{};
                if (jxl().JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) {
                    return std::nullopt;
                }
                return declared_size_of(info);
            }
            if (status != JXL_DEC_NEED_MORE_INPUT) {
                return std::nullopt;
            }
            // Those bytes lead the next SetInput: with 4096 bytes fed and 300 left unread, the
            // next pass feeds those 300 followed by 4096 more.
            pending = pending.right(qsizetype(unread));
        }
    } catch (const std::exception&) {
        return std::nullopt;  // the library cannot be loaded: its decoding will say so
    }
}

bool is_jxl_content(const QByteArray& head) {
    // The codestream's marker, or the container's signature box.
    static const QByteArray CODESTREAM("\xff\x0a", 2);
    static const QByteArray CONTAINER("\x00\x00\x00\x0cJXL \x0d\x0a\x87\x0a", 12);
    return head.startsWith(CODESTREAM) || head.startsWith(CONTAINER);
}

// Reports failure by throwing: std::bad_alloc when the decoder or runner cannot be made,
// PictureMemoryError when the pixels cannot be allocated, and std::runtime_error for damaged or
// cut-off data.
QImage decode_jxl(const QByteArray& bytes) {
    const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(jxl().JxlDecoderCreate(nullptr));
    // The runner uses the library's default number of worker threads.
    const std::unique_ptr<void, RunnerDestroy> runner(jxl().JxlThreadParallelRunnerCreate(
        nullptr, jxl().JxlThreadParallelRunnerDefaultNumWorkerThreads()));
    if (!decoder || !runner) {
        throw std::bad_alloc();
    }
    if (jxl().JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                           JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        jxl().JxlDecoderSetParallelRunner(decoder.get(), jxl().JxlThreadParallelRunner,
                                          runner.get()) != JXL_DEC_SUCCESS ||
        jxl().JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                                 size_t(bytes.size())) != JXL_DEC_SUCCESS) {
        throw std::runtime_error(DAMAGED);
    }
    JxlBasicInfo info{};
    // Four channels of 8-bit samples in native order with no row alignment. The sample type rises
    // to 16 bits once the basic information shows deeper samples.
    JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    QColorSpace colour_space;
    QImage pixels;
    for (;;) {
        const JxlDecoderStatus status = jxl().JxlDecoderProcessInput(decoder.get());
        switch (status) {
            case JXL_DEC_BASIC_INFO: {
                if (jxl().JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) {
                    throw std::runtime_error(DAMAGED);
                }
                const DeclaredSize declared = declared_size_of(info);
                // The declared size goes to check_decoded_size before any pixel buffer exists.
                // More than 32 bits per pixel selects 16-bit samples for the output.
                check_decoded_size(declared.size, declared.bits_per_pixel);
                format.data_type = declared.bits_per_pixel > 32 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8;
                break;
            }
            case JXL_DEC_COLOR_ENCODING:
                colour_space = data_colour_space(decoder.get());
                break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                // The header's orientation can swap the sides: the buffer's are the output's.
                const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
                const int width = int(turned ? info.ysize : info.xsize);
                const int height = int(turned ? info.xsize : info.ysize);
                // Premultiplied formats are used only when there is an alpha channel that the
                // header marks as premultiplied.
                const bool premultiplied = info.alpha_bits > 0 && info.alpha_premultiplied;
                const bool deep = format.data_type == JXL_TYPE_UINT16;
                pixels = QImage(width, height,
                                deep ? (premultiplied ? QImage::Format_RGBA64_Premultiplied
                                                      : QImage::Format_RGBA64)
                                     : (premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                                      : QImage::Format_RGBA8888));
                if (pixels.isNull()) {
                    throw PictureMemoryError(width, height);
                }
                size_t needed = 0;
                // The library's required size must equal the QImage's whole allocation, because it
                // writes rows back to back. For example, a 100 × 10 RGBA8888 picture needs 4000
                // bytes either way. Any mismatch stops with DAMAGED instead of decoding into the
                // buffer.
                if (jxl().JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) !=
                        JXL_DEC_SUCCESS ||
                    needed != size_t(pixels.sizeInBytes()) ||
                    jxl().JxlDecoderSetImageOutBuffer(decoder.get(), &format, pixels.bits(),
                                                      needed) != JXL_DEC_SUCCESS) {
                    throw std::runtime_error(DAMAGED);
                }
                break;
            }
            // The first frame is taken as the picture; the rest of an animation is not read.
            case JXL_DEC_FULL_IMAGE:
                // The first frame is the picture; the rest of an animation is not read.
                return profiled_to_working_image(std::move(pixels), colour_space);
            // The whole file was given at once, so a request for more input means the data ends
            // early.
            case JXL_DEC_NEED_MORE_INPUT:
                throw std::runtime_error(TRUNCATED);
            // Reached when decoding ends without a full-image event; the pixels are returned only
            // if an output buffer was set.
            case JXL_DEC_SUCCESS:
                if (!pixels.isNull()) {
                    return profiled_to_working_image(std::move(pixels), colour_space);
                }
                throw std::runtime_error(TRUNCATED);
            // Any other status, errors included, ends as DAMAGED.
            default:
                throw std::runtime_error(DAMAGED);
        }
    }
}

namespace {

// One box's contents, filled as the decoder hands them over, in pieces when they outgrow the
// buffer (a Brotli-compressed box's size is known only once it is decompressed).
class BoxContents {
  public:
    // Each box starts with a fresh 4096-byte buffer, offered from its first byte.
    void start(JxlDecoder* decoder) {
        data_ = QByteArray(4096, '\0');
        filled_ = 0;
        offer(decoder);
    }
    // JXL_DEC_BOX_NEED_MORE_OUTPUT: the buffer is full. False once it would pass the limit.
    bool grow(JxlDecoder* decoder) {
        // First records how much has been written. The buffer then doubles (4096, 8192, and so
        // on), and only its unwritten tail is offered, until the size reaches
        // XMP_PACKET_LIMIT_BYTES.
        take_back(decoder);
        if (data_.size() >= XMP_PACKET_LIMIT_BYTES) {
            return false;
        }
        data_.resize(data_.size() * 2);
        offer(decoder);
        return true;
    }
    QByteArray finish(JxlDecoder* decoder) {
        take_back(decoder);
        // The unused tail is cut off and the buffer is handed over, which leaves this object empty
        // for the next box.
        data_.truncate(filled_);
        return std::exchange(data_, QByteArray());
    }

  private:
    void offer(JxlDecoder* decoder) {
        jxl().JxlDecoderSetBoxBuffer(decoder, reinterpret_cast<uint8_t*>(data_.data()) + filled_,
                                     size_t(data_.size() - filled_));
    }
    void take_back(JxlDecoder* decoder) {
        // ReleaseBoxBuffer returns the unused bytes of the offered region. Because that region
        // runs to the buffer's end, size minus that count is the fill; for example, 8192 − 1000 =
        // 7192.
        filled_ = data_.size() - qsizetype(jxl().JxlDecoderReleaseBoxBuffer(decoder));
    }

    QByteArray data_;
    qsizetype filled_ = 0;
};

}  // namespace

// Damage does not throw: the parts read whole before it are kept, and a library that cannot be
// opened gives empty parts.
PhotoMetadata read_jxl_metadata(const QByteArray& bytes) {
    PhotoMetadata metadata;
    const SilencedStandardError silenced;  // libjxl's complaints about damage
    try {
        // Box decompression is switched on, so a Brotli-wrapped box arrives as its contents, and
        // GetBoxType with JXL_TRUE reports the inner type.
        const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(jxl().JxlDecoderCreate(nullptr));
        // Only the boxes: the codestream is passed over, not decoded.
        if (!decoder ||
            jxl().JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BOX) != JXL_DEC_SUCCESS ||
            jxl().JxlDecoderSetDecompressBoxes(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
            jxl().JxlDecoderSetInput(decoder.get(),
                                     reinterpret_cast<const uint8_t*>(bytes.constData()),
                                     size_t(bytes.size())) != JXL_DEC_SUCCESS) {
            return metadata;
        }
        // All of the file is there: the last box ends with it (a box after the codestream, as
        // metadata editors append them, is then finished too).
        jxl().JxlDecoderCloseInput(decoder.get());
        BoxContents contents;
        QByteArray* filling = nullptr;  // the part the current box holds, if any
        // Stores the box being read into its part. It is called at each new box and at a clean
        // end, since the decoder signals a box's end only through what follows it.
        const auto finish_box = [&] {
            if (filling != nullptr) {
                *filling = contents.finish(decoder.get());
                filling = nullptr;
            }
        };
        for (;;) {
            const JxlDecoderStatus status = jxl().JxlDecoderProcessInput(decoder.get());
            if (status == JXL_DEC_BOX) {
                finish_box();
                JxlBoxType type{};
                if (jxl().JxlDecoderGetBoxType(decoder.get(), type, JXL_TRUE) != JXL_DEC_SUCCESS) {
                    break;
                }
                const QByteArray name(type, 4);
                QByteArray* part = name == "Exif"   ? &metadata.exif
                                   : name == "xml " ? &metadata.xmp
                                                    : nullptr;
                // Once a part holds content, later boxes of the same type are passed over unread.
                if (part != nullptr && part->isEmpty()) {
                    filling = part;
                    contents.start(decoder.get());
                }
            } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT) {
                // Either more room for the box being read, or the read stops; a stop while filling
                // is set clears that part below.
                if (filling == nullptr || !contents.grow(decoder.get())) {
                    break;
                }
            } else {
                // Only a clean end finishes the last box. On damage the box is left in filling and
                // is cleared below.
                if (status == JXL_DEC_SUCCESS) {
                    finish_box();
                }
                break;  // the end, or damage: what was read whole is kept
            }
        }
        if (filling != nullptr) {
            filling->clear();  // a box cut short or too large
        }
    } catch (const std::exception&) {
        return PhotoMetadata{};  // the library could not be opened: the decoder has said so
    }
    metadata.exif = exif_block_after_offset(metadata.exif);
    return metadata;
}

}  // namespace vexlora
