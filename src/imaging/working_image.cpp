#include "imaging/working_image.h"

#include <QColorSpace>
#include <QString>
#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/huge_pages.h"

namespace vexlora {
namespace {

std::atomic<PixelMemory*> replaced_memory{nullptr};

PixelMemory& pixel_memory();

QImage converted_or_throw(QImage&& image) {
    const QSize size = image.size();
    QImage converted = pixel_memory().convert(std::move(image));
    if (converted.isNull()) {
        throw PictureMemoryError(size.width(), size.height());
    }
    return converted;
}

void release_held_image(void* held) {
    delete static_cast<QImage*>(held);
}

// QImage has no way to remove a text, and copying the pixels to lose them would cost a fresh
// buffer: a new image over the same pixels, which keeps the old one alive until it goes. Where
// another image shares the pixels, the new one is read-only, so a write copies them first.
QImage without_texts(QImage image) {
    if (image.textKeys().isEmpty()) {
        return image;
    }
    const bool sole_owner = image.isDetached();
    auto* held = new QImage(std::move(image));
    const int width = held->width();
    const int height = held->height();
    const qsizetype stride = held->bytesPerLine();
    QImage bare = sole_owner ? QImage(held->bits(), width, height, stride, held->format(),
                                      release_held_image, held)
                             : QImage(held->constBits(), width, height, stride, held->format(),
                                      release_held_image, held);
    if (bare.isNull()) {
        const QSize size = held->size();
        delete held;
        throw PictureMemoryError(size.width(), size.height());
    }
    bare.setColorSpace(held->colorSpace());
    bare.setDotsPerMeterX(held->dotsPerMeterX());
    bare.setDotsPerMeterY(held->dotsPerMeterY());
    bare.setOffset(held->offset());
    bare.setDevicePixelRatio(held->devicePixelRatio());
    return bare;
}

}  // namespace

PictureMemoryError::PictureMemoryError(qint64 width, qint64 height)
    : message_(QStringLiteral("Not enough memory for a %1 × %2 picture.")
                   .arg(width)
                   .arg(height)
                   .toStdString()) {}

PixelMemoryScope::PixelMemoryScope(PixelMemory& memory)
    : previous_(replaced_memory.exchange(&memory)) {}

PixelMemoryScope::~PixelMemoryScope() {
    replaced_memory.store(previous_);
}

QImage to_working_image(const QImage& image) {
    if (image.isNull()) {
        throw std::invalid_argument("The picture is empty.");
    }
    if (image.format() == WORKING_FORMAT) {
        return without_texts(image);
    }
    return without_texts(converted_or_throw(QImage(image)));
}

namespace {

#ifdef __linux__
// A fresh 4 KiB page costs a fault to touch, so a 12-megapixel result would spend more
// time in page faults than in its computation; a large image therefore sits on memory aligned
// for transparent huge pages (a hint: where it is refused, the pages simply stay small).
struct HugePageBlock {
    void* memory;
    size_t bytes;
};

void hand_back_pixels(void* info) {
    const auto* block = static_cast<HugePageBlock*>(info);
    hand_back_block(block->memory, block->bytes);
    delete block;
}

QImage allocated_on_huge_pages(int width, int height) {
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t bytes = stride * static_cast<size_t>(height);
    void* memory = take_huge_page_block(bytes);
    if (!memory) {
        throw PictureMemoryError(width, height);
    }
    auto* block = new (std::nothrow) HugePageBlock{memory, bytes};
    if (!block) {
        hand_back_block(memory, bytes);
        throw PictureMemoryError(width, height);
    }
    QImage image(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(stride),
                 WORKING_FORMAT, hand_back_pixels, block);
    if (image.isNull()) {
        hand_back_pixels(block);
        throw PictureMemoryError(width, height);
    }
    return image;
}

bool worth_huge_pages(int width, int height) {
    return width > 0 && height > 0 &&
           static_cast<size_t>(width) * 4 * static_cast<size_t>(height) >= 4 * HUGE_PAGE_BYTES;
}
#endif

// The program's memory: large pictures on huge pages where the system has them.
class SystemPixelMemory : public PixelMemory {
  public:
    QImage allocate(int width, int height) override {
#ifdef __linux__
        // Elsewhere the aligned allocation differs per platform (MSVC has no
        // std::aligned_alloc) and the hint does nothing, so Qt's own allocation serves.
        if (worth_huge_pages(width, height)) {
            return allocated_on_huge_pages(width, height);
        }
#endif
        return QImage(width, height, WORKING_FORMAT);
    }

    QImage convert(QImage&& image) override {
        return std::move(image).convertToFormat(WORKING_FORMAT);
    }
};

PixelMemory& pixel_memory() {
    static SystemPixelMemory system;
    PixelMemory* replaced = replaced_memory.load();
    return replaced ? *replaced : system;
}

}  // namespace

QImage to_working_image(QImage&& image) {
    if (image.isNull()) {
        throw std::invalid_argument("The picture is empty.");
    }
    if (image.format() == WORKING_FORMAT) {
        return without_texts(std::move(image));
    }
    return without_texts(converted_or_throw(std::move(image)));
}

QImage allocate_working_image(int width, int height) {
    QImage image = pixel_memory().allocate(width, height);
    if (image.isNull()) {
        throw PictureMemoryError(width, height);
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

bool fits_allocation_limit(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= ALLOCATION_LIMIT_BYTES / 4 / height;
}

void check_allocation_limit(qint64 width, qint64 height) {
    if (!fits_allocation_limit(width, height)) {
        throw std::length_error(QStringLiteral("A picture of %1 × %2 pixels is larger than the "
                                               "%3 MB this editor can hold.")
                                    .arg(width)
                                    .arg(height)
                                    .arg(ALLOCATION_LIMIT_MB)
                                    .toStdString());
    }
}

}  // namespace vexlora
