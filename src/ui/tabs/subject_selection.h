#pragma once
// "Select Subject": the user draws a box around the subject on the edited preview (the frame mode,
// at any zoom), moves and resizes it by its inside, corners and edges, and Enter or "Apply" cuts
// out the subject inside it as one edit operation; Esc or "Cancel" leaves the document as it was.

#include <QPointer>

#include "ui/tabs/crop_overlay.h"

class QPushButton;
class QWidget;

namespace vexlora {

class TabHost;

class SubjectSelection {
  public:
    explicit SubjectSelection(TabHost& host) : host_(host) {}
    ~SubjectSelection();
    SubjectSelection(const SubjectSelection&) = delete;
    SubjectSelection& operator=(const SubjectSelection&) = delete;

    // "Select Subject", and the mode's "Apply" and "Cancel" shown in its place while it lasts.
    QWidget* make_controls();

    void start();
    void apply();
    void leave();

    bool active() const { return overlay() != nullptr; }
    // Null outside the mode.
    CropOverlay* overlay() const;

    QPushButton* select_button = nullptr;
    QPushButton* apply_button = nullptr;
    QPushButton* cancel_button = nullptr;

  private:
    void cut_out_in_box();
    void show_controls();

    TabHost& host_;
    QPointer<CropOverlay> overlay_;
};

}  // namespace vexlora
