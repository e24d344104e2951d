#include "segmentation/onnx_runtime.h"

#include <onnxruntime_cxx_api.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <stdexcept>
#include <string>

#include "segmentation/onnx_runtime_pins.h"
#include "segmentation/setup_hint.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vexlora {
namespace {

using GetApiBase = const OrtApiBase* (*)();

std::runtime_error runtime_error_naming_library(const std::string& reason) {
    return std::runtime_error("The ONNX Runtime library " + std::string(ONNX_RUNTIME_LIBRARY) +
                              " " + reason + "; " + SEGMENTATION_SETUP_HINT + ".");
}

#ifndef _WIN32
// The library the set-up put beside the program is checked against the size and SHA-256 it
// pinned before it is mapped: a truncated or foreign file would otherwise kill the process
// (SIGBUS) inside dlopen. Only the pinned number of bytes is read.
void check_library_beside(const QString& path) {
    const QFileInfo link(path);
    const QString file = link.canonicalFilePath();
    const QFileInfo target(file);
    bool matches = target.isFile() && target.size() == ONNX_RUNTIME_LIBRARY_SIZE;
    if (matches) {
        QFile library(file);
        QCryptographicHash sha256(QCryptographicHash::Sha256);
        matches = library.open(QIODevice::ReadOnly) && sha256.addData(&library) &&
                  sha256.result().toHex() == QByteArray(ONNX_RUNTIME_LIBRARY_SHA256);
    }
    if (!matches) {
        throw std::runtime_error("The ONNX Runtime library " +
                                 QFile::encodeName(file.isEmpty() ? path : file).toStdString() +
                                 " is damaged (its size or SHA-256 is not the one the set-up "
                                 "installed); " +
                                 SEGMENTATION_SETUP_HINT + ".");
    }
}
#endif

GetApiBase open_library() {
#ifdef _WIN32
    HMODULE library = LoadLibraryW(L"onnxruntime.dll");
    if (!library) {
        throw runtime_error_naming_library("could not be loaded");
    }
    auto entry = reinterpret_cast<GetApiBase>(GetProcAddress(library, "OrtGetApiBase"));
#else
    // Beside the program by its full path first: what the run path ($ORIGIN) names, but also
    // when a sanitizer's dlopen wrapper hides the program's run path from the loader.
    const QString beside =
        QDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2))
            .filePath(QString::fromLatin1(ONNX_RUNTIME_LIBRARY));
    // A library found by its soname in the system's folders is the system's own, not checked.
    const bool is_beside = QFileInfo(beside).exists();
    if (is_beside) {
        check_library_beside(beside);
    }
    void* library = is_beside ? dlopen(QFile::encodeName(beside).constData(), RTLD_NOW | RTLD_LOCAL)
                              : dlopen(ONNX_RUNTIME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        const std::string reason = why ? why : "unknown reason";
        // Debian 13's own package names the same release by its minor version.
        library = dlopen("libonnxruntime.so.1.21", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            throw runtime_error_naming_library("could not be loaded (" + reason + ")");
        }
    }
    auto entry = reinterpret_cast<GetApiBase>(dlsym(library, "OrtGetApiBase"));
#endif
    if (!entry) {
        throw runtime_error_naming_library("is not ONNX Runtime (it has no OrtGetApiBase)");
    }
    return entry;
}

}  // namespace

void ensure_onnx_runtime() {
    static std::mutex mutex;
    static bool ready = false;
    const std::lock_guard<std::mutex> lock(mutex);
    if (ready) {
        return;
    }
    const OrtApiBase* base = open_library()();
    const OrtApi* api = base ? base->GetApi(ORT_API_VERSION) : nullptr;
    if (!api) {
        throw runtime_error_naming_library(
            std::string("is version ") + (base ? base->GetVersionString() : "unknown") +
            ", older than the " + std::to_string(ORT_API_VERSION) + " API this program needs");
    }
    Ort::InitApi(api);
    ready = true;
}

}  // namespace vexlora
