#pragma once
// While the straighten slider moves: the edited preview's own pixels turned and cut as the full
// picture will be, with a grid to line the horizon up against. Drawn over the preview box; the
// full picture is turned only when the slider is let go.

#include <QImage>
#include <QWidget>

namespace vexlora {

class StraightenPreview : public QWidget {
  public:
    // Covers `preview`; `shown` is the pixmap's picture the box shows now (fitted, few pixels).
    StraightenPreview(QWidget* preview, const QImage& shown);

    void set_degrees(double degrees);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QImage shown_;
    QImage turned_;
};

}  // namespace vexlora
