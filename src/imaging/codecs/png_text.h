#pragma once
// A PNG's text entries (tEXt, zTXt, iTXt) read from its chunks, compressed ones inflated no
// further than a bound, so a zlib bomb costs only the bound.

#include <QByteArray>
#include <vector>

namespace vexlora {

struct PngTextEntry {
    QByteArray keyword;
    QByteArray text;            // UTF-8 (a tEXt or zTXt's Latin-1 converted); empty when too large
    bool too_large = false;     // the text is beyond the bound asked for, or does not inflate
    qsizetype chunk_start = 0;  // the chunk's span in the file, from its length field
    qsizetype chunk_end = 0;    // to the end of its checksum
};

// The text entries of `png` in file order; none for another format. Texts longer than
// `text_limit` bytes come back empty and too_large.
std::vector<PngTextEntry> png_text_entries(const QByteArray& png, qsizetype text_limit);

// The profile an ImageMagick-style "Raw profile type NAME" entry holds: "\nNAME\n  LENGTH\n"
// then the bytes in hexadecimal over several lines. Empty where the entry is not one.
QByteArray raw_profile_bytes(const QByteArray& text);

}  // namespace vexlora
