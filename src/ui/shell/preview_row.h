#pragma once
// The row of the two preview boxes. At full size both boxes are fixed at 600 × 400, as the
// window's layout has them on every screen that holds the whole window; on a smaller screen they
// share the room the row is given, at the largest 3 : 2 size that fits, never above full size.

#include <QLayout>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

namespace vexlora {

constexpr QSize FULL_WINDOW_SIZE(1250, 800);
constexpr QSize FULL_PREVIEW_SIZE(600, 400);

// Where the window lies when it takes a screen's available area: the rectangle inside its frame,
// as QWidget::setGeometry takes it. `available` is in logical pixels relative to the screen's
// corner, `frame` the frame's logical widths, `factor` the screen's device pixel ratio. At a
// fractional factor Qt rounds native pixels to logical ones and back (1366 at 1.5 shows as 911
// and returns as 1367), so the window is kept inside every native area shown as `available`.
QRect window_within(const QRect& available, const QMargins& frame, qreal factor);

// Whether a window of `size` (inside its frame) has the full window's room.
bool holds_full_window(const QSize& size);

// The largest 3 : 2 box, at most full size, of which two side by side with `gap` between them
// fit in `room`; never below a small usable minimum.
QSize compact_preview_size(const QSize& room, int gap);

class PreviewRowLayout : public QLayout {
    Q_OBJECT
  public:
    PreviewRowLayout(QWidget* original, QWidget* edited);
    ~PreviewRowLayout() override;

    void set_full_size(bool full);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(items_.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

  signals:
    // The boxes took a new size; the previews are redrawn to fit it.
    void boxSizeChanged();

  private:
    QList<QLayoutItem*> items_;
    bool full_ = true;
    QSize box_ = FULL_PREVIEW_SIZE;
};

}  // namespace vexlora
