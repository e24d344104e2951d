#pragma once
// What a TIFF's first directory says of its pixels: how wide their samples are, how they are
// numbered and what colours they stand for. Read from the bytes, not by the TIFF reader, so that
// a file the reader refuses can still be described.

#include <QByteArray>
#include <optional>

namespace vexlora {

struct TiffPixelLayout {
    // PhotometricInterpretation: 0 and 1 grey, 2 RGB, 3 palette, 5 separated (CMYK), 6 YCbCr;
    // -1 when the directory does not say.
    int photometric = -1;
    int bits_per_sample = 1;  // of the first sample
    int sample_format = 1;    // 1 unsigned, 2 signed integer, 3 floating point
};

constexpr int TIFF_SAMPLE_UNSIGNED = 1;
constexpr int TIFF_SAMPLE_SIGNED = 2;
constexpr int TIFF_SAMPLE_FLOAT = 3;

// The layout of the first image of a classic (not Big) TIFF; nullopt when the data is not one
// or its first directory lies outside the data.
std::optional<TiffPixelLayout> tiff_pixel_layout(const QByteArray& data);

}  // namespace vexlora
