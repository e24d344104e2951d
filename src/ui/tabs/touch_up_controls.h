#pragma once
// "Touch Up" and its mode's "Done" and "Cancel": the brush overlay (touch_up_overlay.h) over the
// edited preview while the mode lasts, and the whole touch-up applied as one edit operation.
// Enabled on a picture with transparency (a cut-out). "Keep" takes its colours from the
// document's original picture when it has the edited picture's size (a cut-out of the photo as
// loaded); otherwise it makes the edited picture's own colours opaque again.

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace vexlora {

class TabHost;
class TouchUpOverlay;

class TouchUpControls : public QWidget {
  public:
    explicit TouchUpControls(TabHost& host);
    ~TouchUpControls() override;

    void start_touch_up();
    // Enter and "Done" come here too.
    void finish_touch_up();
    void cancel_touch_up();
    // Null outside the mode.
    TouchUpOverlay* overlay() const;

    QPushButton* touch_up_button = nullptr;
    QPushButton* done_button = nullptr;
    QPushButton* cancel_button = nullptr;

  private:
    void apply_strokes();
    void refresh();

    TabHost& host_;
    QPointer<TouchUpOverlay> overlay_;  // a child of the box, which may go first
    qint64 checked_key_ = 0;
    bool has_transparency_ = false;
};

}  // namespace vexlora
