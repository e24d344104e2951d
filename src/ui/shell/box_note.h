#pragma once
// A small note in a preview box's top-left corner: a lasting badge (what the box shows instead of
// its own picture, "Original") or a brief note that goes by itself ("Copied"), the badge
// returning after it.

#include <QLabel>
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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_current();

    QString badge_;
    QString brief_;
    QTimer brief_timer_;
};

}  // namespace vexlora
