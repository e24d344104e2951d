/*
 * Extracts PNG text chunks: png_text_entries walks the chunks, stops at a cut-off chunk or IEND,
 * and hands each tEXt, zTXt and iTXt to entry_of, which splits off the keyword and takes the text
 * either directly or through inflated, both bounded by text_limit. raw_profile_bytes separately
 * turns a hexadecimal raw profile text into its bytes.
 */
#include "imaging/codecs/png_text.h"

#include <zlib.h>

#include <QString>
#include <algorithm>
#include <cstring>
#include <optional>

#include "imaging/codecs/png_chunks.h"

namespace vexlora {
namespace {

// A zlib stream inflated up to `limit` bytes; nothing when it is damaged or longer.
std::optional<QByteArray> inflated(const char* data, qsizetype size, qsizetype limit) {
    z_stream stream{};
    // inflateInit expects a zlib header and trailer around the deflate data, as zTXt and iTXt
    // store them.
    if (inflateInit(&stream) != Z_OK) {
        return std::nullopt;
    }
    QByteArray out;
    constexpr qsizetype STEP = 64 * 1024;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = uInt(size);
    int status = Z_OK;
    // Output grows 64 KiB at a time and the loop stops once it exceeds limit, so a stream that
    // expands enormously costs about limit plus one step: with a 100 KiB limit, the second step
    // brings it to 128 KiB and the loop ends.
    while (status == Z_OK && out.size() <= limit) {
        const qsizetype had = out.size();
        out.resize(had + STEP);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
        stream.avail_out = uInt(STEP);
        status = inflate(&stream, Z_NO_FLUSH);
        // Shrinks back to the bytes inflate actually wrote in this step.
        out.resize(had + (STEP - qsizetype(stream.avail_out)));
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            break;  // the stream ends without its end marker
        }
    }
    inflateEnd(&stream);
    // Only a stream that reached its end marker within limit counts; exactly limit bytes is still
    // accepted.
    if (status != Z_STREAM_END || out.size() > limit) {
        return std::nullopt;
    }
    return out;
}

// The keyword and the text of one text chunk's data.
PngTextEntry entry_of(const QByteArray& type, const QByteArray& data, qsizetype text_limit) {
    PngTextEntry entry;
    // With no zero byte the whole data is the keyword, and the text stays empty without too_large
    // being set.
    const qsizetype keyword_end = data.indexOf('\0');
    if (keyword_end < 0) {
        entry.keyword = data;
        return entry;
    }
    entry.keyword = data.left(keyword_end);
    // Whether the bound is exceeded or the stream is damaged, the entry is marked too_large and
    // its text left empty.
    const auto take = [&](const char* from, qsizetype size, bool compressed, bool latin1) {
        std::optional<QByteArray> text =
            compressed
                ? inflated(from, size, text_limit)
                : (size <= text_limit ? std::optional(QByteArray(from, size)) : std::nullopt);
        if (!text) {
            entry.too_large = true;
            return;
        }
        // tEXt and zTXt hold Latin-1, converted here to UTF-8; iTXt text is kept as its bytes.
        entry.text = latin1 ? QString::fromLatin1(*text).toUtf8() : *text;
    };
    const char* rest = data.constData() + keyword_end + 1;
    const qsizetype rest_size = data.size() - keyword_end - 1;
    if (type == "tEXt") {
        take(rest, rest_size, false, true);
    } else if (type == "zTXt" && rest_size >= 1) {
        // Skips zTXt's compression method byte, which is not checked.
        take(rest + 1, rest_size - 1, true, true);
    } else if (type == "iTXt" && rest_size >= 2) {
        // iTXt has a compression flag byte and a method byte before the language tag; any nonzero
        // flag means compressed.
        const bool compressed = rest[0] != 0;
        // the language tag and the translated keyword, each ended by a zero byte
        const QByteArray tail = QByteArray::fromRawData(rest + 2, rest_size - 2);
        const qsizetype language_end = tail.indexOf('\0');
        const qsizetype translated_end =
            language_end < 0 ? -1 : tail.indexOf('\0', language_end + 1);
        // Without both zero separators the text stays empty and too_large stays false.
        if (translated_end >= 0) {
            take(tail.constData() + translated_end + 1, tail.size() - translated_end - 1,
                 compressed, false);
        }
    }
    return entry;
}

// The value of one hexadecimal digit of either case, or -1 for any other character.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::vector<PngTextEntry> png_text_entries(const QByteArray& png, qsizetype text_limit) {
    std::vector<PngTextEntry> entries;
    if (!starts_png(png)) {
        return entries;
    }
    PngChunkWalk walk(png);
    while (const std::optional<PngChunk> chunk = walk.next()) {
        // A chunk whose data runs past the file's end stops the walk; entries found before it are
        // kept.
        if (chunk->end() > png.size()) {
            break;
        }
        if (chunk->is("tEXt") || chunk->is("zTXt") || chunk->is("iTXt")) {
            PngTextEntry entry = entry_of(
                QByteArray(chunk->type, 4),
                QByteArray::fromRawData(png.constData() + chunk->data(), qsizetype(chunk->length)),
                text_limit);
            // The span runs from the length field through the CRC: a tEXt chunk at 33 with 10 data
            // bytes spans 33 to 55.
            entry.chunk_start = qsizetype(chunk->at);
            entry.chunk_end = qsizetype(chunk->end());
            entries.push_back(std::move(entry));
        }
        // Nothing after IEND is read.
        if (chunk->is("IEND")) {
            break;
        }
    }
    return entries;
}

QByteArray raw_profile_bytes(const QByteArray& text) {
    // "\n", the profile's name, "\n", its length in decimal (after spaces), "\n", the digits
    const qsizetype name_end = text.indexOf('\n', 1);
    const qsizetype length_end = name_end < 0 ? -1 : text.indexOf('\n', name_end + 1);
    if (!text.startsWith('\n') || length_end < 0) {
        return {};
    }
    bool ok = false;
    const qint64 length =
        text.mid(name_end + 1, length_end - name_end - 1).trimmed().toLongLong(&ok);
    // Each byte takes two hex digits, so the declared length cannot exceed half of what follows:
    // with 11 characters from the third newline on, at most 5 bytes; this also bounds the reserve
    // below.
    if (!ok || length <= 0 || length > (text.size() - length_end) / 2) {
        return {};
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(length));
    int high = -1;
    // Spaces, newlines and other non-hex characters are skipped; digits pair up high nibble first,
    // and anything after the declared length is ignored.
    for (qsizetype i = length_end + 1; i < text.size() && bytes.size() < length; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0) {
            continue;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.append(char(high << 4 | digit));
            high = -1;
        }
    }
    // Fewer digits than declared yields an empty result rather than a partial profile.
    return bytes.size() == length ? bytes : QByteArray();
}

}  // namespace vexlora
