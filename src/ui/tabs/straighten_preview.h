#pragma once
// While the straighten slider moves: the edited preview's own pixels turned and cut as the full
// picture will be, with a grid to line the horizon up against. A mode of the preview box (the
// whole picture in view); the full picture is turned only when the slider is let go or Enter is
// pressed, and Esc leaves it as it was.

#include <QImage>

#include "ui/shell/preview_mode.h"

namespace vexlora {

class StraightenPreview : public PreviewMode {
  public:
    // Covers `preview`; `shown` is the pixmap's picture the box shows now (fitted, few pixels).
    StraightenPreview(PreviewBox* preview, const QImage& shown);

    void set_degrees(double degrees);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage shown_;
    QImage turned_;
};

}  // namespace vexlora
