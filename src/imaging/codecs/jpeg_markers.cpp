/*
 * Steps over a JPEG's marker segments by position alone: each call to next reads a marker's code
 * and its length field, then jumps to the segment's end without looking inside, so each reader
 * built on it picks out only the segments it needs.
 */
#include "imaging/codecs/jpeg_markers.h"

namespace vexlora {
namespace {

uint8_t byte_at(const QByteArray& data, qint64 at) {
    return static_cast<uint8_t>(data[qsizetype(at)]);
}

}  // namespace

bool starts_jpeg(const QByteArray& data) {
    return data.size() >= 4 && byte_at(data, 0) == 0xFF && byte_at(data, 1) == JPEG_SOI;
}

int jpeg_u16(const QByteArray& data, qint64 at) {
    return (int(byte_at(data, at)) << 8) | byte_at(data, at + 1);
}

JpegMarkerWalk::JpegMarkerWalk(const QByteArray& data, StrayBytes stray)
    : data_(data), stray_(stray) {}

std::optional<JpegMarker> JpegMarkerWalk::next() {
    const qint64 size = data_.size();
    while (at_ + 1 < size) {
        if (byte_at(data_, at_) != 0xFF) {
            if (stray_ == StrayBytes::End) {
                return std::nullopt;
            }
            ++at_;
            continue;
        }
        const uint8_t code = byte_at(data_, at_ + 1);
        // Two 0xFF in a row: the first is fill, so the second is tried as the marker's own 0xFF.
        if (code == 0xFF) {  // fill byte
            ++at_;
            continue;
        }
        JpegMarker marker;
        marker.code = code;
        marker.at = at_;
        if (at_ + 4 <= size) {
            marker.length = jpeg_u16(data_, at_ + 2);
        }
        // A marker at 2 with a length of 16 moves the walk to 20.
        at_ = marker.length >= 0 ? marker.segment_end() : size;
        return marker;
    }
    return std::nullopt;
}

}  // namespace vexlora
