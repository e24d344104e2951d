#pragma once
// The two preview boxes locked together: one region for both, zoomed and panned from either box
// or by the keys, and the edited box's own controls (hold to compare with the original, the
// backdrop for transparent areas, the histogram). A new picture returns to fit; an edit keeps
// the region.

#include <QObject>

#include "ui/shell/view_zoom.h"

class QToolButton;
class QWidget;

namespace vexlora {

class BoxNote;
class PreviewBox;

class LockedPreviews : public QObject {
    Q_OBJECT
  public:
    // Adds the keys to `window` (its child, it lives as long) and the controls to the edited box.
    LockedPreviews(PreviewBox* original, PreviewBox* edited, QWidget* window);

    const ViewRegion& region() const { return region_; }

    // Ctrl+0, Ctrl+1, Ctrl+= and Ctrl+-: about the middle of the view.
    void fit();
    void actual_pixels();
    void zoom_in();
    void zoom_out();
    // B and H.
    void cycle_backdrop();
    void toggle_histogram();
    // While backslash or the "Original" control is held; a badge says the original shows.
    void set_comparing(bool comparing);
    // A note over the edited box that goes by itself ("Copied").
    void note_briefly(const QString& text);

    QToolButton* original_button() const { return original_button_; }
    QToolButton* backdrop_button() const { return backdrop_button_; }
    QToolButton* histogram_button() const { return histogram_button_; }
    BoxNote* edited_note() const { return note_; }

  protected:
    // Backslash held down anywhere in the window that does not take it as text.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QSize reference() const;
    QSizeF view() const;
    QPointF view_middle() const;
    void show_region(const ViewRegion& region);
    void follow(PreviewBox* box);
    void build_controls();
    void add_keys(QWidget* window);
    void show_backdrop_name();

    PreviewBox* original_;
    PreviewBox* edited_;
    ViewRegion region_;
    QWidget* controls_ = nullptr;
    QToolButton* original_button_ = nullptr;
    QToolButton* backdrop_button_ = nullptr;
    QToolButton* histogram_button_ = nullptr;
    BoxNote* note_ = nullptr;
};

}  // namespace vexlora
