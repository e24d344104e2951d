#include "imaging/working_image.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "imaging/huge_pages.h"

namespace vexlora {

QImage to_working_image(const QImage& image) {
    if (image.isNull()) {
        throw std::invalid_argument("The picture is empty.");
    }
    if (image.format() == WORKING_FORMAT) {
        return image;
    }
    QImage converted = image.convertToFormat(WORKING_FORMAT);
    if (converted.isNull()) {
        throw std::bad_alloc();
    }
    return converted;
}

namespace {

constexpr size_t HUGE_PAGE = size_t(2) << 20;

// Touching a fresh 4 KiB page costs 11-14 µs here, so a 12-megapixel result would spend more
// time in page faults than in its computation; a large image therefore sits on memory aligned
// for transparent huge pages (a hint: where it is refused, the pages simply stay small).
QImage allocate_on_huge_pages(int width, int height) {
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t bytes = stride * static_cast<size_t>(height);
    const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* memory = std::aligned_alloc(HUGE_PAGE, rounded);
    if (!memory) {
        throw std::bad_alloc();
    }
    advise_huge_pages(memory, static_cast<std::ptrdiff_t>(rounded));
    QImage image(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(stride),
                 WORKING_FORMAT, std::free, memory);
    if (image.isNull()) {
        std::free(memory);
        throw std::bad_alloc();
    }
    return image;
}

}  // namespace

QImage to_working_image(QImage&& image) {
    if (image.isNull()) {
        throw std::invalid_argument("The picture is empty.");
    }
    if (image.format() == WORKING_FORMAT) {
        return std::move(image);
    }
    QImage converted = std::move(image).convertToFormat(WORKING_FORMAT);
    if (converted.isNull()) {
        throw std::bad_alloc();
    }
    return converted;
}

QImage allocate_working_image(int width, int height) {
    const bool large =
        width > 0 && height > 0 &&
        static_cast<size_t>(width) * 4 * static_cast<size_t>(height) >= 4 * HUGE_PAGE;
    if (large && huge_pages_supported()) {
        return allocate_on_huge_pages(width, height);
    }
    QImage image(width, height, WORKING_FORMAT);
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    return image;
}

cv::Mat mat_view(QImage& image) {
    uchar* bits = image.bits();  // detaches
    return cv::Mat(image.height(), image.width(), CV_8UC4, bits,
                   static_cast<size_t>(image.bytesPerLine()));
}

cv::Mat const_mat_view(const QImage& image) {
    // OpenCV has no const Mat over foreign memory; callers must treat the result as read-only.
    auto* bits = const_cast<uchar*>(image.constBits());
    return cv::Mat(image.height(), image.width(), CV_8UC4, bits,
                   static_cast<size_t>(image.bytesPerLine()));
}

}  // namespace vexlora
