/*
 * Resolves the libheif functions that the HEIF and AVIF readers call, once per process, and turns
 * libheif's error records into the editor's exceptions. Callers reach every function through
 * heif(), which loads the library on first use. They pass each returned heif_error to check(),
 * which throws only when the code is not heif_error_Ok.
 */
#include "imaging/codecs/heif_library.h"

#include <stdexcept>

#include "imaging/codecs/codec_library.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr const char* HEIF_LIBRARY = "libheif.so.1";

// Order matters. The security-limit subcode is tested before the code, so a refusal by libheif's
// guard always becomes std::length_error. The end-of-data subcode is tested after the switch, so
// an unsupported feature reported with it is still named as unsupported.
[[noreturn]] void throw_failure(const heif_error& error, const QString& name) {
    // libheif's own guard refuses claims far beyond the editor's limit (above a gigapixel)
    // before the sides can be asked for.
    if (error.subcode == heif_suberror_Security_limit_exceeded) {
        throw std::length_error(QStringLiteral("The %1 picture claims more pixels than the %2 MB "
                                               "this editor can hold.")
                                    .arg(name)
                                    .arg(ALLOCATION_LIMIT_MB)
                                    .toStdString());
    }
    switch (error.code) {
        case heif_error_Memory_allocation_error:
            throw std::length_error(QStringLiteral("The %1 picture takes more memory to decode "
                                                   "than this editor can hold.")
                                        .arg(name)
                                        .toStdString());
        case heif_error_Unsupported_feature:
        case heif_error_Unsupported_filetype:
            throw std::runtime_error(QStringLiteral("The %1 file uses a feature this editor does "
                                                    "not open (%2).")
                                         .arg(name, QString::fromUtf8(error.message))
                                         .toStdString());
        default:
            break;
    }
    if (error.subcode == heif_suberror_End_of_data) {
        throw std::runtime_error(QStringLiteral("The %1 data is incomplete (the file is "
                                                "truncated or damaged).")
                                     .arg(name)
                                     .toStdString());
    }
    throw std::runtime_error(QStringLiteral("The %1 data cannot be decoded: the file is "
                                            "truncated or damaged.")
                                 .arg(name)
                                 .toStdString());
}

}  // namespace

const HeifFunctions& heif(const QString& format_name) {
    // The static local's initializer runs once. If it throws, the static stays uninitialised and
    // the next call runs it again. format_name is read only during a run of the initializer, so
    // names passed after a successful load never reach the loader.
    static const HeifFunctions functions = [&] {
        void* library = open_codec_library(HEIF_LIBRARY, format_name);
        HeifFunctions loaded;
#define VEXLORA_RESOLVE(name)                          \
    loaded.name = reinterpret_cast<decltype(&::name)>( \
        codec_library_symbol(library, HEIF_LIBRARY, #name, format_name));
        VEXLORA_HEIF_FUNCTIONS(VEXLORA_RESOLVE)
#undef VEXLORA_RESOLVE
        return loaded;
    }();
    return functions;
}

void check(const heif_error& error, const QString& name) {
    if (error.code != heif_error_Ok) {
        throw_failure(error, name);
    }
}

}  // namespace vexlora
