/*
 * Builds the rating dialog and decides whether it is shown. The review schedule calls back into a
 * lambda, which runs the dialog modally through the Prompts seam. When the user accepts, the
 * lambda calls the store opener and also reports the acceptance back to the schedule. The store
 * link is the review URI with PRODUCT_ID appended.
 */
#include "ui/review/rating_dialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "review/review_schedule.h"
#include "ui/shell/prompts.h"

namespace vexlora {
namespace {

// The size is fixed in the constructor, so the two-line label and the button must fit inside 420
// by 160.
constexpr int DIALOG_WIDTH = 420;
constexpr int DIALOG_HEIGHT = 160;

// One sheet styles the dialog, its label and its button, with the hover colours inverted on the
// button.
const char* const RATING_STYLE =
    "QDialog { background-color: #000000; }"
    "QLabel { color: #ffffff; font-size: 16px; font-family: \"Segoe UI\"; }"
    "QPushButton { background-color: #1e1e2e; color: #ffffff; border: 1px solid #3c3c55;"
    " padding: 8px 16px; border-radius: 6px; font-size: 14px; font-family: \"Segoe UI\"; }"
    "QPushButton:hover { background-color: #66d9ff; color: #000000; }";

}  // namespace

RatingDialog::RatingDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enjoying Vexlora? \u2764\uFE0F"));
    setFixedSize(DIALOG_WIDTH, DIALOG_HEIGHT);
    setStyleSheet(QString::fromLatin1(RATING_STYLE));

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        QStringLiteral("Your review means a lot to us.\nIt helps us grow and keeps these tools "
                       "improving."));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);

    rate_button_ = new QPushButton(QStringLiteral("Rate now \u2B50"));
    connect(rate_button_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(rate_button_, 0, Qt::AlignCenter);
}

QUrl store_review_url() {
    return QUrl(QStringLiteral("ms-windows-store://review/?ProductId=") +
                QString::fromLatin1(PRODUCT_ID));
}

void open_store_review_panel() {
    QDesktopServices::openUrl(store_review_url());
}

void show_rating_prompt_if_needed(QWidget* parent, Prompts& prompts,
                                  const ReviewEnvironment& environment,
                                  const std::function<void()>& open_store) {
    // The lambda's bool tells the schedule whether the user accepted. The dialog is a stack
    // object, destroyed when the lambda returns.
    run_review_schedule(environment, [&] {
        RatingDialog dialog(parent);
        const bool accepted = prompts.run_dialog(dialog) == QDialog::Accepted;
        // An empty open_store is allowed. Acceptance is then still reported to the schedule, but
        // nothing opens.
        if (accepted && open_store) {
            open_store();
        }
        return accepted;
    });
}

}  // namespace vexlora
