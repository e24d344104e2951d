#pragma once
// JPEG XL pictures through libjxl.

#include <QByteArray>
#include <QImage>

namespace vexlora {

// True when the bytes start with a JPEG XL codestream or the JPEG XL container's signature.
bool is_jxl_content(const QByteArray& head);

// The first frame as a working image in sRGB: its alpha, its colour encoding applied, deeper
// samples reduced to 8 bits after the conversion, and the orientation of the codestream's own
// header applied, as libjxl does by default. Throws std::length_error beyond the size limit and
// std::runtime_error with a readable description for truncated or damaged files.
QImage decode_jxl(const QByteArray& bytes);

}  // namespace vexlora
