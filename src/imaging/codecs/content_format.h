#pragma once
// Qt finds a picture's format by asking every image plugin it has about the content, loading
// each of them (and what they link: Qt SVG, libtiff, libmng, ...) to do so: a few milliseconds,
// most of a small picture's conversion. The two formats most pictures come in say theirs in
// their first bytes, and then only that format's handler is loaded.

#include <QByteArray>
#include <QImageReader>

namespace vexlora {

// "jpeg" or "png" when `head` starts with that format's signature, else empty.
QByteArray format_by_signature(const QByteArray& head);

// Makes `reader` take the format `head` (the first bytes of its content) names by its
// signature, or else decide it from the content, as Qt does.
void decide_format_from_content(QImageReader& reader, const QByteArray& head);

}  // namespace vexlora
