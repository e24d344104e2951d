/*
 * Sizes and places the two preview boxes, and works out where the window may lie within a screen's
 * available area. window_within handles each axis through span_within, converting between logical
 * and native pixels with Qt's rounding so the window stays inside every native area that rounds to
 * the available one. PreviewRowLayout either holds both boxes fixed at full size or, when compact,
 * works out a shared 3 : 2 size on each setGeometry and emits boxSizeChanged when that size moves.
 */
#include "ui/shell/preview_row.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vexlora {
namespace {

constexpr int GAP = 6;
constexpr QSize MINIMUM_PREVIEW_SIZE(150, 100);

void fix_size(QWidget* box, const QSize& size) {
    box->setMinimumSize(size);
    box->setMaximumSize(size);
}

// Qt's conversions between logical and native lengths and coordinates: each rounds.
int to_native(int logical, qreal factor) {
    return qRound(logical * factor);
}

int to_logical(int native, qreal factor) {
    return qRound(native / factor);
}

// The least and the greatest native value Qt shows as `logical`.
int least_native(int logical, qreal factor) {
    // Starts one logical pixel below and steps up until the rounding reaches `logical`. Example at
    // 1.5 for 911: the start is 1365, which shows as 910, so the result is 1366, which shows as
    // 911.
    int native = std::max(0, int(std::floor((logical - 1) * factor)));
    while (to_logical(native, factor) < logical) {
        ++native;
    }
    return native;
}

int greatest_native(int logical, qreal factor) {
    // Starts one logical pixel above and steps down. Example at 1.5 for 911: 1368 shows as 912, so
    // the result is 1367, which shows as 911.
    int native = int(std::ceil((logical + 1) * factor));
    while (native > 0 && to_logical(native, factor) > logical) {
        --native;
    }
    return native;
}

struct Span {
    int start;
    int length;
};

// One axis of window_within: the window starts after the latest native start of the area and of
// the frame before it, and ends, with the frame after it, before the earliest native end.
Span span_within(int start, int length, int before, int after, qreal factor) {
    // The start takes the greatest native values and the end the least, so the window fits
    // whichever native area rounds to the given logical one.
    const int native_start = greatest_native(start, factor) + greatest_native(before, factor);
    int window_start = to_logical(native_start, factor);
    // Rounds the logical start up, so the window's own native start never falls before
    // native_start.
    while (to_native(window_start, factor) < native_start) {
        ++window_start;
    }
    const int native_end =
        least_native(start, factor) + least_native(length, factor) - greatest_native(after, factor);
    const int native_room = native_end - to_native(window_start, factor);
    int window_length = std::max(0, to_logical(native_room, factor));
    // Shrinks the length until it converts back within the native room; a room that is too small
    // gives a length of 0.
    while (window_length > 0 && to_native(window_length, factor) > native_room) {
        --window_length;
    }
    return {window_start, window_length};
}

}  // namespace

QRect window_within(const QRect& available, const QMargins& frame, qreal factor) {
    // The negated test also catches a NaN ratio.
    if (!(factor > 0)) {
        factor = 1;  // a platform that reports no ratio
    }
    const Span across =
        span_within(available.x(), available.width(), frame.left(), frame.right(), factor);
    const Span down =
        span_within(available.y(), available.height(), frame.top(), frame.bottom(), factor);
    return {across.start, down.start, across.length, down.length};
}

bool holds_full_window(const QSize& size) {
    return size.width() >= FULL_WINDOW_SIZE.width() && size.height() >= FULL_WINDOW_SIZE.height();
}

QSize compact_preview_size(const QSize& room, int gap) {
    // Example: room 904 wide with gap 6 gives a width of 449 and a height of 299. That height is
    // cut to the even 298, so the box is 447 × 298.
    const int width = std::max(0, (room.width() - gap) / 2);
    // An even height keeps the width a whole number at exactly 3 : 2.
    int height = std::min({FULL_PREVIEW_SIZE.height(), room.height(), width * 2 / 3});
    // The floor of 100 gives a 150 × 100 box however small the room is.
    height = std::max(MINIMUM_PREVIEW_SIZE.height(), height - height % 2);
    return {height * 3 / 2, height};
}

PreviewRowLayout::PreviewRowLayout(QWidget* original, QWidget* edited) {
    setContentsMargins(0, 0, 0, 0);
    for (QWidget* box : {original, edited}) {
        // The boxes start fixed at full size, matching the initial full_ and box_.
        fix_size(box, FULL_PREVIEW_SIZE);
        addWidget(box);
    }
}

PreviewRowLayout::~PreviewRowLayout() {
    // Deletes the layout items only; the widgets they wrap are left alone.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void PreviewRowLayout::set_full_size(bool full) {
    if (full == full_) {
        return;
    }
    full_ = full;
    // When compact, the minimum is only a start; setGeometry fixes the boxes again at the size the
    // room allows.
    box_ = full ? FULL_PREVIEW_SIZE : MINIMUM_PREVIEW_SIZE;
    for (QLayoutItem* item : items_) {
        if (QWidget* box = item->widget()) {
            fix_size(box, box_);
        }
    }
    invalidate();
    emit boxSizeChanged();
}

void PreviewRowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* PreviewRowLayout::itemAt(int index) const {
    return items_.value(index);
}

QLayoutItem* PreviewRowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize PreviewRowLayout::sizeHint() const {
    return {2 * FULL_PREVIEW_SIZE.width() + GAP, FULL_PREVIEW_SIZE.height()};
}

QSize PreviewRowLayout::minimumSize() const {
    // When compact, the minimum is 2 × 150 + 6 = 306 wide, which lets the row shrink below full
    // size.
    const QSize box = full_ ? FULL_PREVIEW_SIZE : MINIMUM_PREVIEW_SIZE;
    return {2 * box.width() + GAP, box.height()};
}

QSize PreviewRowLayout::maximumSize() const {
    return {QLAYOUTSIZE_MAX, FULL_PREVIEW_SIZE.height()};
}

Qt::Orientations PreviewRowLayout::expandingDirections() const {
    // Only a compact row asks for vertical room, since its box size follows the height it gets.
    return full_ ? Qt::Horizontal : Qt::Horizontal | Qt::Vertical;
}

// Each box centred in its half of the row.
void PreviewRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QSize box = full_ ? FULL_PREVIEW_SIZE : compact_preview_size(rect.size(), GAP);
    // box_ holds the last size placed, so boxSizeChanged fires here only when the compact size
    // actually moves.
    const bool resized = box != box_;
    box_ = box;
    const int half = (rect.width() - GAP) / 2;
    for (int i = 0; i < items_.size(); ++i) {
        // Example: a rect 1300 wide gives halves of 647. The second half starts at x + 653, and a
        // box 600 wide sits 23 pixels in from each half's left edge.
        const int left = rect.x() + i * (half + GAP);
        const QPoint corner(left + (half - box.width()) / 2,
                            rect.y() + (rect.height() - box.height()) / 2);
        // At full size set_full_size has already fixed the boxes, so only compact sizes are fixed
        // again here.
        if (QWidget* widget = items_[i]->widget(); widget && !full_) {
            fix_size(widget, box);
        }
        items_[i]->setGeometry(QRect(corner, box));
    }
    if (resized) {
        emit boxSizeChanged();
    }
}

}  // namespace vexlora
