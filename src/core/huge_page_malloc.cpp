#include "core/huge_page_malloc.h"

#include <cstdlib>
#include <fstream>

#ifdef __linux__
#include <unistd.h>
#endif

namespace vexlora {
namespace {

constexpr const char* HUGE_PAGE_TUNABLE = "glibc.malloc.hugetlb";

bool has_setting(const std::string& tunables, const char* name) {
    return tunables.find(std::string(name) + '=') != std::string::npos;
}

#if defined(__linux__) && defined(__GLIBC__)
// With "always" every block gets them anyway; with "never" the setting does nothing.
bool huge_pages_on_request() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(setting, line);
    return line.find("[madvise]") != std::string::npos;
}
#endif

}  // namespace

std::optional<std::string> tunables_with_huge_pages(const char* current) {
    std::string tunables = current ? current : "";
    if (has_setting(tunables, HUGE_PAGE_TUNABLE)) {
        return std::nullopt;
    }
    tunables += (tunables.empty() ? "" : ":") + std::string(HUGE_PAGE_TUNABLE) + "=1";
    return tunables;
}

void restart_with_huge_page_malloc(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
    const std::optional<std::string> tunables =
        tunables_with_huge_pages(std::getenv("GLIBC_TUNABLES"));
    if (!tunables || !huge_pages_on_request()) {
        return;
    }
    if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) {
        return;
    }
    execv("/proc/self/exe", argv);
    // Still here (no /proc): this process goes on as it is; its children get the setting.
#else
    (void)argv;
#endif
}

}  // namespace vexlora
