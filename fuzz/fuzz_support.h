#pragma once
// What every fuzz target shares: Qt's image plugins want an application object, and a finding
// must stop the run with a message.

#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "imaging/working_image.h"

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

// A decoder's answer to any bytes: a working image, or a refusal that says why.
template <class Decode>
void require_picture_or_reason(const Decode& decode) {
    try {
        const QImage image = decode();
        require(!image.isNull() && image.format() == WORKING_FORMAT,
                "a decoded picture is a working image");
    } catch (const std::exception& error) {
        require(error.what()[0] != '\0', "a refusal says why");
    }
}

}  // namespace vexlora::fuzz
