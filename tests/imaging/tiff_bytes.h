#pragma once
// Small uncompressed TIFFs built byte by byte, for pixel layouts Qt's writer does not make
// (floating-point and 32-bit samples, grey with alpha, CMYK).

#include <QByteArray>
#include <QtGlobal>
#include <map>
#include <vector>

namespace vexlora::test {

struct TiffLayout {
    int width = 2;
    int height = 2;
    int samples = 1;        // per pixel
    int bits = 8;           // per sample
    int sample_format = 1;  // 1 unsigned, 2 signed, 3 floating point
    int photometric = 1;    // 1 grey (black is zero), 2 RGB, 5 CMYK
    int extra_samples = 0;  // 2: the last sample is unassociated alpha
    QByteArray icc_profile;
    bool big_endian = false;
};

// Numbers in the file's byte order.
class TiffWriter {
  public:
    explicit TiffWriter(bool big_endian) : big_endian_(big_endian) {}

    void u16(QByteArray& out, quint32 value) const {
        if (big_endian_) {
            out.append(char(value >> 8)).append(char(value & 0xFF));
        } else {
            out.append(char(value & 0xFF)).append(char(value >> 8));
        }
    }
    void u32(QByteArray& out, quint32 value) const {
        u16(out, big_endian_ ? value >> 16 : value & 0xFFFF);
        u16(out, big_endian_ ? value & 0xFFFF : value >> 16);
    }

  private:
    bool big_endian_;
};

// One strip holding `pixels` as they are, in the layout given (the caller writes the samples
// in the file's byte order).
inline QByteArray tiff_file(const TiffLayout& layout, const QByteArray& pixels) {
    constexpr quint32 SHORT = 3, LONG = 4, UNDEFINED = 7;
    const TiffWriter w(layout.big_endian);
    struct Entry {
        quint32 type;
        quint32 count;
        QByteArray values;
    };
    std::map<quint16, Entry> entries;  // written in tag order, as readers expect
    const auto shorts = [&](quint16 tag, std::vector<quint32> values) {
        QByteArray bytes;
        for (const quint32 value : values) {
            w.u16(bytes, value);
        }
        entries[tag] = {SHORT, quint32(values.size()), bytes};
    };
    const auto one_long = [&](quint16 tag, quint32 value) {
        QByteArray bytes;
        w.u32(bytes, value);
        entries[tag] = {LONG, 1, bytes};
    };
    const size_t samples = size_t(layout.samples);
    one_long(256, quint32(layout.width));
    one_long(257, quint32(layout.height));
    shorts(258, std::vector<quint32>(samples, quint32(layout.bits)));
    shorts(259, {1});  // no compression
    shorts(262, {quint32(layout.photometric)});
    one_long(273, 0);  // the strip's offset, set below
    shorts(277, {quint32(layout.samples)});
    one_long(278, quint32(layout.height));
    one_long(279, quint32(pixels.size()));
    if (layout.extra_samples != 0) {
        shorts(338, {quint32(layout.extra_samples)});
    }
    shorts(339, std::vector<quint32>(samples, quint32(layout.sample_format)));
    if (!layout.icc_profile.isEmpty()) {
        entries[34675] = {UNDEFINED, quint32(layout.icc_profile.size()), layout.icc_profile};
    }

    // Header, directory, then the values too long for their entries, then the strip.
    const quint32 directory_end = 8 + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray outside;
    std::map<quint16, quint32> offsets;
    for (const auto& [tag, entry] : entries) {
        if (entry.values.size() > 4) {
            offsets[tag] = directory_end + quint32(outside.size());
            outside.append(entry.values);
            if (outside.size() % 2) {
                outside.append('\0');  // values start on a word boundary
            }
        }
    }
    QByteArray strip_offset;
    w.u32(strip_offset, directory_end + quint32(outside.size()));
    entries[273].values = strip_offset;

    QByteArray file = layout.big_endian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
    w.u32(file, 8);
    w.u16(file, quint32(entries.size()));
    for (const auto& [tag, entry] : entries) {
        w.u16(file, tag);
        w.u16(file, entry.type);
        w.u32(file, entry.count);
        if (entry.values.size() > 4) {
            w.u32(file, offsets[tag]);
        } else {
            file.append(entry.values.leftJustified(4, '\0'));
        }
    }
    w.u32(file, 0);  // no further directory
    return file + outside + pixels;
}

}  // namespace vexlora::test
