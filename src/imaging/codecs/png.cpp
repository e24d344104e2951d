#include "imaging/codecs/png.h"

// Our own PNG container, for the files the user keeps. The rows, each with the "Sub" filter, are
// cut into stripes that ISA-L's igzip deflates on every core; every stripe but the last ends
// byte-aligned and not final, so the stripes joined make the single zlib stream PNG wants, and
// their checksums are combined (bench_save measures the encode and the save). zlib runs on one
// core only; libdeflate always ends what it writes as a stream's last block, so its stripes
// cannot be joined, and on one core it is too slow as well.

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <QtEndian>
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <opencv2/core/utility.hpp>
#include <stdexcept>
#include <vector>

#include "core/huge_pages.h"
#include "imaging/codecs/png_chunks.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr uchar FILTER_SUB = 1;
// Level 1: higher levels make a real photo's file only a little smaller and a noisy one's larger
// than zlib's, where matches cost more than they save (bench_save reports the file's size).
constexpr int IGZIP_LEVEL = 1;
constexpr qsizetype STRIPE_BYTES = qsizetype(4)
                                   << 20;  // below this a stripe costs more than it saves
constexpr int MAX_STRIPES = 8;
constexpr qsizetype CHUNK_LIMIT = qsizetype(1) << 30;  // well below PNG's 2^31 - 1 bytes per chunk
// A zlib header (deflate, 32 KiB window, no dictionary) whose check bits make it a multiple of 31.
constexpr char ZLIB_HEADER[] = "\x78\x01";

void append_u32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray header_data(const QImage& image) {
    QByteArray data;
    append_u32(data, quint32(image.width()));
    append_u32(data, quint32(image.height()));
    data.append(char(8));     // bits per channel
    data.append(char(6));     // colour type: RGBA
    data.append(3, char(0));  // deflate, adaptive filtering, no interlace
    return data;
}

// Row filter "Sub": each byte minus the same channel of the pixel to its left.
void filter_sub(const uchar* row, qsizetype bytes, uchar* out) {
    out[0] = FILTER_SUB;
    for (qsizetype i = 0; i < bytes && i < 4; ++i) {
        out[1 + i] = row[i];
    }
    for (qsizetype i = 4; i < bytes; ++i) {
        out[1 + i] = uchar(row[i] - row[i - 4]);
    }
}

// Buffers are left uninitialised: zeroing pages only to overwrite them would cost a good share
// of the compression (bench_save counts the page faults).
using Bytes = std::unique_ptr<uint8_t[]>;

struct Stripe {
    int first_row = 0;
    int end_row = 0;
    LargeBuffer deflated;
    size_t deflated_size = 0;
    uLong adler = 1;          // of the filtered rows
    qsizetype raw_bytes = 0;  // filtered rows, for combining the checksums
};

// The number of stripes depends on the picture alone, so a file comes out the same on every
// machine.
std::vector<Stripe> plan_stripes(int height, qsizetype filtered_row_bytes) {
    const qsizetype total = filtered_row_bytes * height;
    const int count = int(
        std::max<qsizetype>(1, std::min<qsizetype>({total / STRIPE_BYTES, MAX_STRIPES, height})));
    std::vector<Stripe> stripes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        stripes[size_t(i)].first_row = int(qint64(height) * i / count);
        stripes[size_t(i)].end_row = int(qint64(height) * (i + 1) / count);
    }
    return stripes;
}

// Filters and deflates one stripe as raw deflate; all but the last end on a byte boundary with
// an empty stored block (a full flush), not marked final.
void deflate_stripe(const QImage& rgba, Stripe& stripe, bool last) {
    const qsizetype row_bytes = qsizetype(rgba.width()) * 4;
    const qsizetype filtered_row = row_bytes + 1;
    const size_t raw_bytes = size_t(filtered_row * (stripe.end_row - stripe.first_row));
    // Blocks of several megabytes each: on huge pages, a fault fills 2 MB instead of 4 KB.
    const LargeBuffer filtered = allocate_large_buffer(raw_bytes);
    for (int y = stripe.first_row; y < stripe.end_row; ++y) {
        filter_sub(rgba.constScanLine(y), row_bytes,
                   filtered.get() + filtered_row * (y - stripe.first_row));
    }
    stripe.raw_bytes = qsizetype(raw_bytes);
    stripe.adler = isal_adler32(1, filtered.get(), raw_bytes);

    // Stored blocks bound the output: 5 bytes of header per 64 KiB, plus the flush.
    const size_t bound = raw_bytes + raw_bytes / 65535 * 5 + ISAL_DEF_MAX_HDR_SIZE + 64;
    stripe.deflated = allocate_large_buffer(bound);
    const Bytes level_buffer(new uint8_t[ISAL_DEF_LVL1_DEFAULT]);
    isal_zstream stream{};  // the init sets only some fields; the rest changed the bytes
    isal_deflate_stateless_init(&stream);
    stream.level = IGZIP_LEVEL;
    stream.level_buf = level_buffer.get();
    stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    stream.end_of_stream = last ? 1 : 0;
    stream.next_in = filtered.get();
    stream.avail_in = uint32_t(raw_bytes);
    stream.next_out = stripe.deflated.get();
    stream.avail_out = uint32_t(bound);
    if (isal_deflate_stateless(&stream) != COMP_OK) {
        throw std::runtime_error("The PNG data could not be compressed.");
    }
    stripe.deflated_size = bound - stream.avail_out;
}

// Appends the pieces as IDAT chunks of at most CHUNK_LIMIT bytes, in order, without joining them
// first (a photo's stream is tens of megabytes).
class IdatWriter {
  public:
    IdatWriter(QByteArray& out, qsizetype total) : out_(out), left_(total) {}

    void append(const char* data, qsizetype size) {
        while (size > 0) {
            if (in_chunk_ == 0) {
                start_chunk();
            }
            const qsizetype take = std::min(size, in_chunk_);
            out_.append(data, take);
            crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data), size_t(take));
            data += take;
            size -= take;
            in_chunk_ -= take;
            if (in_chunk_ == 0) {
                append_u32(out_, quint32(crc_));
            }
        }
    }

  private:
    void start_chunk() {
        in_chunk_ = std::min(left_, CHUNK_LIMIT);
        left_ -= in_chunk_;
        append_u32(out_, quint32(in_chunk_));
        out_.append("IDAT", 4);
        crc_ = crc32_z(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
    }

    QByteArray& out_;
    qsizetype left_;
    qsizetype in_chunk_ = 0;
    uLong crc_ = 0;
};

// One zlib stream in the IDAT chunks: header, the stripes in order, the Adler-32 of all
// filtered rows.
void append_image_data(QByteArray& out, const std::vector<Stripe>& stripes) {
    qsizetype size = 2 + 4;
    uLong adler = 1;
    for (const Stripe& stripe : stripes) {
        size += qsizetype(stripe.deflated_size);
        adler = adler32_combine(adler, stripe.adler, z_off_t(stripe.raw_bytes));
    }
    out.reserve(out.size() + size + size / CHUNK_LIMIT * 12 + 64);
    // Reserved, not yet written: advised now, the file's bytes fill huge pages.
    advise_huge_pages(out.data() + out.size(), out.capacity() - out.size());
    IdatWriter idat(out, size);
    idat.append(ZLIB_HEADER, 2);
    for (const Stripe& stripe : stripes) {
        idat.append(reinterpret_cast<const char*>(stripe.deflated.get()),
                    qsizetype(stripe.deflated_size));
    }
    char checksum[4];
    qToBigEndian(quint32(adler), checksum);
    idat.append(checksum, 4);
}

}  // namespace

QByteArray encode_png(const QImage& image) {
    const QImage rgba = to_working_image(image);
    std::vector<Stripe> stripes = plan_stripes(rgba.height(), qsizetype(rgba.width()) * 4 + 1);
    // A worker's exception cannot cross the thread pool; the first one is kept and rethrown.
    std::exception_ptr failure;
    std::mutex failure_lock;
    cv::parallel_for_(
        cv::Range(0, int(stripes.size())),
        [&](const cv::Range& range) {
            for (int i = range.start; i < range.end; ++i) {
                try {
                    deflate_stripe(rgba, stripes[size_t(i)], size_t(i) + 1 == stripes.size());
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(failure_lock);
                    if (!failure) {
                        failure = std::current_exception();
                    }
                }
            }
        },
        double(stripes.size()));
    if (failure) {
        std::rethrow_exception(failure);
    }
    QByteArray out;
    out.append(PNG_SIGNATURE, PNG_SIGNATURE_BYTES);
    const QByteArray header = header_data(rgba);
    append_png_chunk(out, "IHDR", header.constData(), header.size());
    append_image_data(out, stripes);
    append_png_chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace vexlora
