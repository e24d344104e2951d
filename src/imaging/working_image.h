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
constexpr qint64 BYTES_PER_MB = qint64{1} << 20;
constexpr qint64 ALLOCATION_LIMIT_BYTES = ALLOCATION_LIMIT_MB * BYTES_PER_MB;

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

// Where working images get their pixels: the system's memory, unless a test puts its own in
// place (PixelMemoryScope) to see how running out is reported.
class PixelMemory {
  public:
    virtual ~PixelMemory() = default;
    // A new, uninitialised working image; a null one when memory runs out.
    virtual QImage allocate(int width, int height) = 0;
    // `image` in the working format (in place where nobody else holds it); a null one when
    // memory runs out.
    virtual QImage convert(QImage&& image) = 0;
};

// While it lives, `memory` serves every working image made, on every thread; scopes nest.
class PixelMemoryScope {
  public:
    explicit PixelMemoryScope(PixelMemory& memory);
    ~PixelMemoryScope();
    PixelMemoryScope(const PixelMemoryScope&) = delete;
    PixelMemoryScope& operator=(const PixelMemoryScope&) = delete;

  private:
    PixelMemory* previous_;
};

// Views over a working image's pixels (CV_8UC4), valid only while the image is alive and
// unchanged. The mutable view detaches the QImage first, so it never writes into a shared copy.
cv::Mat mat_view(QImage& image);
cv::Mat const_mat_view(const QImage& image);

}  // namespace vexlora
