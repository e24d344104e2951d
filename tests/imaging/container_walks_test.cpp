// The walks over a JPEG's markers and a PNG's chunks that the decode path and the photo
// information read files by: where each stops, what it passes over, what it reports of a
// segment or chunk cut off by the file's end.
#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "imaging/codecs/jpeg_markers.h"
#include "imaging/codecs/png_chunks.h"

namespace vexlora {
namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray data;
    for (const int value : values) {
        data.append(char(value));
    }
    return data;
}

struct SeenMarker {
    int code;
    qint64 at;
    qint64 length;
    bool operator==(const SeenMarker& o) const {
        return code == o.code && at == o.at && length == o.length;
    }
};

std::vector<SeenMarker> markers_of(const QByteArray& data, StrayBytes stray) {
    std::vector<SeenMarker> seen;
    JpegMarkerWalk walk(data, stray);
    while (const std::optional<JpegMarker> marker = walk.next()) {
        seen.push_back({marker->code, marker->at, marker->length});
    }
    return seen;
}

TEST(JpegMarkerWalk, PassesOverFillBytesAndStopsOrSkipsAtStrayOnes) {
    // SOI; APP0 of length 4; two fill bytes; DQT of length 2; a stray 0x00; EOI.
    const QByteArray data = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x11, 0x22, 0xFF, 0xFF, 0xFF,
                                   0xDB, 0x00, 0x02, 0x00, 0xFF, 0xD9});
    struct Case {
        StrayBytes stray;
        std::vector<SeenMarker> expected;
    };
    const Case cases[] = {
        {StrayBytes::End, {{0xE0, 2, 4}, {0xDB, 10, 2}}},
        {StrayBytes::Skip, {{0xE0, 2, 4}, {0xDB, 10, 2}, {0xD9, 15, -1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markers_of(data, c.stray), c.expected) << int(c.stray);
    }
}

TEST(JpegMarkerWalk, AMarkerWhoseLengthIsCutOffEndsTheWalk) {
    const QByteArray data = bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00});
    EXPECT_EQ(markers_of(data, StrayBytes::End), (std::vector<SeenMarker>{{0xE1, 2, -1}}));
    EXPECT_TRUE(starts_jpeg(data));
    EXPECT_FALSE(starts_jpeg(bytes({0xFF, 0xD8, 0xFF})));
}

TEST(JpegMarkerWalk, GoesOnWhereTheCallerSays) {
    // A scan's segment, then entropy-coded data the caller steps over, then EOI.
    const QByteArray data = bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9});
    JpegMarkerWalk walk(data, StrayBytes::End);
    const std::optional<JpegMarker> scan = walk.next();
    ASSERT_TRUE(scan.has_value());
    EXPECT_EQ(scan->code, JPEG_SOS);
    EXPECT_EQ(scan->segment_end(), 6);
    walk.continue_at(8);
    const std::optional<JpegMarker> end = walk.next();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->code, JPEG_EOI);
    EXPECT_FALSE(walk.next().has_value());
}

QByteArray png_with(const QByteArray& chunks) {
    return QByteArray(PNG_SIGNATURE, PNG_SIGNATURE_BYTES) + chunks;
}

QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out;
    append_png_chunk(out, type, data.constData(), data.size());
    return out;
}

TEST(PngChunks, TheWalkReportsEachChunkAndOneCutOffByTheEnd) {
    const QByteArray whole = chunk("IHDR", QByteArray(13, '\0')) + chunk("tEXt", "ab");
    const QByteArray file = png_with(whole + chunk("IDAT", QByteArray(20, 'x')).left(16));
    PngChunkWalk walk(file);
    std::vector<QByteArray> types;
    std::vector<bool> within;
    while (const std::optional<PngChunk> c = walk.next()) {
        types.push_back(QByteArray(c->type, 4));
        within.push_back(c->end() <= file.size());
    }
    EXPECT_EQ(types, (std::vector<QByteArray>{"IHDR", "tEXt", "IDAT"}));
    EXPECT_EQ(within, (std::vector<bool>{true, true, false}));
}

TEST(PngChunks, AChunkIsItsLengthTypeDataAndTheCrcOfTypeAndData) {
    // IEND's CRC is the one every PNG ends with.
    EXPECT_EQ(chunk("IEND", {}), QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
    const QByteArray text = chunk("tEXt", "ab");
    ASSERT_EQ(text.size(), 14);
    EXPECT_EQ(png_u32(text, 0), 2u);
    EXPECT_TRUE(starts_png(png_with(text)));
    EXPECT_FALSE(starts_png(text));
}

}  // namespace
}  // namespace vexlora
