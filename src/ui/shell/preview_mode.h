#pragma once
// A mode of the edited preview (the crop frame, the Select Subject box, Touch Up, the straighten
// preview): a layer over the box that follows its size and its view, with a hint line of what
// the mode's keys and buttons do. The box holds at most one mode (PreviewModes): starting one
// cancels the one before. Enter asks the mode's owner to apply it, Esc cancels it, whatever has
// the focus; the owner also cancels it when anything else changes the picture.

#include <QPointer>
#include <QWidget>

class QLabel;

namespace vexlora {

class PreviewBox;

class PreviewMode : public QWidget {
    Q_OBJECT
  public:
    // Whether the mode shows the view as it is, or needs the whole picture in view (it starts at
    // fit).
    enum class View { AsItIs, WholePicture };

    PreviewMode(PreviewBox* box, const QString& hint, View view);
    ~PreviewMode() override;

    PreviewBox* box() const { return box_; }
    QString hint() const;
    // Where the hint line lies over the box, so what the mode draws can keep clear of it.
    QRect hint_area() const;
    // Enter, "Apply" or "Done": the owner applies what the mode holds (applyRequested).
    void request_apply();
    // True while the owner applies it: the edit it runs does not cancel it.
    bool applying() const { return applying_; }
    bool has_ended() const { return ended_; }
    // Esc, "Cancel", or another change of the picture: the picture stays as it was.
    void cancel();
    // The mode's work is done (its edit ran, or there was nothing to apply).
    void finish();

  signals:
    void applyRequested();
    void cancelled();
    // Once, either way; the box and the keys are the window's again.
    void ended();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void end();

    PreviewBox* box_;
    QLabel* hint_label_;
    bool applying_ = false;
    bool ended_ = false;
};

// The edited box's one slot for a mode.
class PreviewModes : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Null outside a mode.
    PreviewMode* active() const {
        return active_ && !active_->has_ended() ? active_.data() : nullptr;
    }
    // Called as a mode starts: the mode before it is cancelled.
    void begin(PreviewMode* mode, PreviewMode::View view);
    // The active mode cancelled, unless it is applying its own edit.
    void cancel();
    // Enter and Esc that reach `window` (no widget took them) go to the active mode.
    void take_keys_of(QWidget* window);

  signals:
    // A mode that needs the whole picture started: the view returns to fit.
    void wholePictureNeeded();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<PreviewMode> active_;
};

}  // namespace vexlora
