#pragma once
// What every fuzz target shares: Qt's image plugins want an application object, and a finding
// must stop the run with a message.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace vexlora::fuzz {

inline void start_application() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// A property that must hold for every input.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property violated: %s\n", what);
        std::abort();
    }
}

}  // namespace vexlora::fuzz
