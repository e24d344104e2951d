#pragma once
// The review prompt on close: the rating dialog and the store's review page.

#include <QDialog>
#include <QUrl>
#include <functional>

#include "review/settings_store.h"

class QPushButton;

namespace vexlora {

class Prompts;

// The program's entry in the store, for its review page.
inline constexpr const char* PRODUCT_ID = "9PWQH47TDVJ2";

// "Enjoying Vexlora? ❤️": "Rate now ⭐" accepts; any other way of closing it rejects.
class RatingDialog : public QDialog {
  public:
    explicit RatingDialog(QWidget* parent = nullptr);

    QPushButton* rate_button() const { return rate_button_; }

  private:
    QPushButton* rate_button_ = nullptr;
};

// "ms-windows-store://review/?ProductId=" followed by PRODUCT_ID.
QUrl store_review_url();
// Hands the store URI to the shell without waiting; where nothing handles it, nothing happens.
void open_store_review_panel();

// Runs the schedule and, when due, the dialog modally through the prompt seam, parented to
// the window. `open_store` is called when the user accepts.
void show_rating_prompt_if_needed(
    QWidget* parent, Prompts& prompts, const ReviewEnvironment& environment,
    const std::function<void()>& open_store = open_store_review_panel);

}  // namespace vexlora
