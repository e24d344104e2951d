#include "segmentation/onnx_runtime.h"

#include <onnxruntime_cxx_api.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <stdexcept>
#include <string>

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
    void* library = QFileInfo::exists(beside)
                        ? dlopen(QFile::encodeName(beside).constData(), RTLD_NOW | RTLD_LOCAL)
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
