#pragma once
// The working image: 8-bit RGBA with straight alpha, held in a QImage (copy-on-write values),
// without texts.

#include <QImage>
#include <new>
#include <opencv2/core/mat.hpp>
#include <string>

namespace vexlora {

constexpr QImage::Format WORKING_FORMAT = QImage::Format_RGBA8888;

// The largest picture we decode or create, in megabytes of RGBA pixels. Qt's default refuses
// photos above about 32 megapixels; this admits about 268 megapixels.
constexpr int ALLOCATION_LIMIT_MB = 1024;

// True when a width × height RGBA picture stays within the allocation limit.
bool fits_allocation_limit(qint64 width, qint64 height);

// Throws std::length_error naming the size and the limit when the picture would not fit.
void check_allocation_limit(qint64 width, qint64 height);

// Converts any decoded picture to the working form; throws on failure (e.g. out of memory).
// The working form carries no texts: a file's comments and text chunks are its own, and the
// photo information worth keeping travels as PhotoMetadata; a writer given texts would write
// them out (Qt's JPEG writer makes each a comment).
QImage to_working_image(const QImage& image);
// The same for a picture nobody else holds: converted in place where Qt can (a fresh
// 12-megapixel buffer costs more in page faults than most conversions, bench_load).
QImage to_working_image(QImage&& image);

// Memory ran out while making a picture; what() names its size for the user.
class PictureMemoryError : public std::bad_alloc {
  public:
    PictureMemoryError(qint64 width, qint64 height);
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// A new, uninitialised working image; throws PictureMemoryError when it cannot be allocated.
QImage allocate_working_image(int width, int height);

// For tests: while one of these lives, every working-image allocation and conversion fails as
// it would when memory runs out.
class SimulatedMemoryShortage {
  public:
    SimulatedMemoryShortage();
    ~SimulatedMemoryShortage();
    SimulatedMemoryShortage(const SimulatedMemoryShortage&) = delete;
    SimulatedMemoryShortage& operator=(const SimulatedMemoryShortage&) = delete;
};

// Views over a working image's pixels (CV_8UC4), valid only while the image is alive and
// unchanged. The mutable view detaches the QImage first, so it never writes into a shared copy.
cv::Mat mat_view(QImage& image);
cv::Mat const_mat_view(const QImage& image);

}  // namespace vexlora
