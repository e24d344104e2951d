#pragma once
// A small note in a preview box's top-left corner: a lasting badge (what the box shows instead of
// its own picture, "Original") or a brief note that goes by itself ("Copied"), the badge
// returning after it.

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace vexlora {

class BoxNote : public QLabel {
  public:
    static constexpr int BRIEF_MS = 1500;

    // A child of `box`, hidden until it has something to say.
    explicit BoxNote(QWidget* box);

    // Shown until it is set empty.
    void set_badge(const QString& text);
    // Shown for BRIEF_MS.
    void show_briefly(const QString& text);
    // A sibling in the top corner the note must not cover (the box's controls): where the box is
    // too narrow for both, the note goes below it.
    void keep_clear_of(QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_current();
    void place();

    QString badge_;
    QString brief_;
    QTimer brief_timer_;
    QPointer<QWidget> keep_clear_of_;
};

}  // namespace vexlora
