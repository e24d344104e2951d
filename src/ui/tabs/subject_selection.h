#pragma once
// "Select Subject": the user draws a box around the subject on the edited preview (the crop
// mode's overlay, at any zoom); Enter or the mouse's release cuts out the subject inside it as
// one edit operation, Esc leaves the document as it was.

#include <QPointer>

#include "ui/tabs/crop_overlay.h"

namespace vexlora {

class TabHost;

class SubjectSelection {
  public:
    explicit SubjectSelection(TabHost& host) : host_(host) {}
    ~SubjectSelection();
    SubjectSelection(const SubjectSelection&) = delete;
    SubjectSelection& operator=(const SubjectSelection&) = delete;

    void start();
    void apply();
    void leave();

    bool active() const { return overlay_ != nullptr; }
    CropOverlay* overlay() const { return overlay_; }

  private:
    TabHost& host_;
    QPointer<CropOverlay> overlay_;
};

}  // namespace vexlora
