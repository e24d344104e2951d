// vexlora-batch: applies the editor's own computations to pictures, for scripts and batch work.
// The program itself needs nothing but the C library: `--help` and `--version` are answered
// here from texts made at build time, and everything else is done by the engine, a library
// beside the program opened only then: mapping and relocating the engine's libraries (Qt Gui,
// OpenCV and what they pull in) would be most of a `--help`'s time (bench_batch's
// BM_HelpAgainstConvertVersion measures it).

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "batch/exit_statuses.h"
#include "batch/fixed_texts.h"

namespace {

constexpr const char* ENGINE = "libvexlora-batch-engine.so";

using EngineMain = int (*)(int, char**);

// Beside the program by its full path: what the run path ($ORIGIN) names, but also when a
// sanitizer's dlopen wrapper hides the program's run path from the loader. Plain C strings:
// the C++ library would be one more library to map for a --help.
void engine_path(char (&path)[PATH_MAX]) {
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const char* slash =
        length > 0 ? static_cast<const char*>(memrchr(path, '/', size_t(length))) : nullptr;
    const size_t folder = slash ? size_t(slash - path) + 1 : 0;
    if (folder + std::strlen(ENGINE) + 1 > sizeof path) {
        std::strcpy(path, ENGINE);
        return;
    }
    std::strcpy(path + folder, ENGINE);
}

int run_engine(int argc, char* argv[]) {
    char path[PATH_MAX];
    engine_path(path);
    // Lazily: a command binds only the engine's functions it calls.
    void* engine = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    const char* why = engine ? nullptr : dlerror();
    const auto entry =
        engine ? reinterpret_cast<EngineMain>(dlsym(engine, "vexlora_batch_main")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "vexlora-batch: its engine %s cannot be loaded (%s); reinstall it\n",
                     path, why ? why : "it has no vexlora_batch_main");
        return vexlora::batch::EXIT_SOME_FAILED;
    }
    return entry(argc, argv);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(vexlora::batch::HELP_OUTPUT, stdout);
        return vexlora::batch::EXIT_ALL_WRITTEN;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs(vexlora::batch::VERSION_OUTPUT, stdout);
        return vexlora::batch::EXIT_ALL_WRITTEN;
    }
    return run_engine(argc, argv);
}
