/*
 * Wraps dlopen and dlsym so that a library that will not load, or one lacking a symbol, becomes a
 * std::runtime_error naming the picture's format, the soname and the reason, rather than a null
 * pointer.
 */
#include "imaging/codecs/codec_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace vexlora {
namespace {

[[noreturn]] void throw_unusable(const QString& format_name, const char* soname,
                                 const QString& reason) {
    throw std::runtime_error(QStringLiteral("The %1 picture cannot be opened: the library %2 %3.")
                                 .arg(format_name, QString::fromLatin1(soname), reason)
                                 .toStdString());
}

}  // namespace

void* open_codec_library(const char* soname, const QString& format_name) {
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here; RTLD_LOCAL
    // keeps the library's symbols out of later lookups made for other libraries.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror can return null, and a fixed text is used then.
        const char* why = dlerror();
        throw_unusable(format_name, soname,
                       QStringLiteral("could not be loaded (%1)")
                           .arg(QString::fromLocal8Bit(why ? why : "unknown reason")));
    }
    return library;
}

void* codec_library_symbol(void* library, const char* soname, const char* name,
                           const QString& format_name) {
    void* symbol = dlsym(library, name);
    if (!symbol) {
        throw_unusable(format_name, soname,
                       QStringLiteral("lacks %1 (another version)").arg(QString::fromLatin1(name)));
    }
    return symbol;
}

}  // namespace vexlora
