#pragma once
// The marker segments at the head of a JPEG file, walked one at a time: what the decode path
// reads there (the frame's colour model, the segments Qt's reader takes, whether the file ends)
// all goes through this one walk.

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace vexlora {

inline constexpr uint8_t JPEG_SOI = 0xD8;  // start of image
inline constexpr uint8_t JPEG_EOI = 0xD9;  // end of image
inline constexpr uint8_t JPEG_SOS = 0xDA;  // start of scan

// Four bytes at least, opening with the start-of-image marker.
bool starts_jpeg(const QByteArray& data);

// The two bytes at `at` as a big-endian number.
int jpeg_u16(const QByteArray& data, qint64 at);

struct JpegMarker {
    uint8_t code = 0;
    qint64 at = 0;  // its 0xFF
    // The segment's length field (its own two bytes included), read whether or not the marker
    // has one; -1 where the data ends before it.
    qint64 length = -1;

    qint64 content() const { return at + 4; }
    // Where the next marker stands when this one has a segment of that length.
    qint64 segment_end() const { return at + 2 + length; }
};

// What a byte other than 0xFF where a marker should stand means to a walk.
enum class StrayBytes {
    End,   // the walk ends there
    Skip,  // the walk passes over it, as libjpeg does
};

// Walks the markers after the start-of-image marker, passing over fill bytes (0xFF 0xFF).
class JpegMarkerWalk {
  public:
    JpegMarkerWalk(const QByteArray& data, StrayBytes stray);

    // The next marker; the walk then stands at its segment's end (at the data's end where its
    // length is unknown), unless continue_at moves it. Nothing once fewer than two bytes are
    // left or (StrayBytes::End) at a stray byte.
    std::optional<JpegMarker> next();
    // The next marker is looked for from `at`: past a marker without a segment, or past a scan's
    // entropy-coded data.
    void continue_at(qint64 at) { at_ = at; }

  private:
    const QByteArray& data_;
    StrayBytes stray_;
    qint64 at_ = 2;
};

}  // namespace vexlora
