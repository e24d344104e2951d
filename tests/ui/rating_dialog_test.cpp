/*
 * Checks the rating dialog's fixed look and its store link, then drives
 * show_rating_prompt_if_needed through fake prompts whose dialog_handler plays the user's answer,
 * and compares the review file that the fixture reads back afterwards. The window-close test wires
 * the same prompt into the main window's close_prompt. It then shows that a second close on the
 * same day neither shows the dialog nor rewrites the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "support/fake_prompts.h"
#include "support/review_fixture.h"
#include "ui/review/rating_dialog.h"
#include "ui/shell/main_window.h"

namespace vexlora {
namespace {

using test::FakePrompts;
using test::ReviewFixture;

TEST(RatingDialog, HasItsTitleSizeTextAndButton) {
    RatingDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enjoying Vexlora? \u2764\uFE0F"));
    // Minimum and maximum are both checked and are equal, so the dialog must have a fixed 420×160
    // size that cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), QSize(420, 160));
    EXPECT_EQ(dialog.maximumSize(), QSize(420, 160));
    EXPECT_TRUE(dialog.styleSheet().contains(QStringLiteral("QPushButton:hover")));

    // findChild returns the first QLabel it finds, so this check holds only while the dialog has a
    // single label.
    const auto* label = dialog.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Your review means a lot to us.\nIt helps us grow and "
                                            "keeps these tools improving."));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    const auto buttons = dialog.findChildren<QPushButton*>();
    // ASSERT rather than EXPECT, so that front() is never called on an empty list.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), QStringLiteral("Rate now \u2B50"));
}

TEST(RatingDialog, StoreUrlNamesTheProduct) {
    EXPECT_EQ(store_review_url().toString(),
              QStringLiteral("ms-windows-store://review/?ProductId=9PWQH47TDVJ2"));
}

// Each run gets its own fixture, fake prompts and parent widget. The two counters record how often
// the handler saw a dialog and how often the store opener was called.
struct PromptRun {
    ReviewFixture fixture;
    FakePrompts prompts;
    QWidget parent;
    int dialogs = 0;
    int store_openings = 0;

    // The user answers the dialog with `answer`; returns the file afterwards.
    QByteArray run(const std::function<void(RatingDialog&)>& answer) {
        // The handler checks that the prompt parents the dialog to `parent` and that the dialog is
        // a RatingDialog, and only then hands it to `answer`.
        prompts.dialog_handler = [&](QDialog& dialog) {
            ++dialogs;
            EXPECT_EQ(dialog.parentWidget(), &parent);
            auto* rating = dynamic_cast<RatingDialog*>(&dialog);
            EXPECT_NE(rating, nullptr);
            // The dialog is shown first, so the key click or close in `answer` acts on a visible
            // dialog, as it would for a user.
            dialog.show();
            if (rating) {
                answer(*rating);
            }
            // The handler reports the result the answer left behind, so the code under test sees
            // Accepted or Rejected exactly as the click, Escape or close set it.
            return dialog.result();
        };
        // The store opener only counts its calls, so no store is ever launched from a test.
        show_rating_prompt_if_needed(&parent, prompts, fixture.environment(),
                                     [this] { ++store_openings; });
        // An absent file reads as "missing", which fails every comparison with the expected JSON.
        return fixture.read().value_or("missing");
    }
};

// Clicking "Rate now" shows one dialog and opens the store once, and the file records one rate
// click.
TEST(RatingPrompt, RateNowOpensTheStoreAndCounts) {
    PromptRun r;
    const QByteArray file = r.run([](RatingDialog& d) { d.rate_button()->click(); });
    EXPECT_EQ(r.dialogs, 1);
    EXPECT_EQ(r.store_openings, 1);
    EXPECT_EQ(file, QByteArray(R"({"last_prompt": "2025-03-01", )"
                               R"("first_prompt_date": "2025-03-01", "rate_clicks": 1})"));
}

// Each way of leaving without rating gets a fresh PromptRun. The file is still written with zero
// clicks, so even a rejected showing counts as a prompt.
TEST(RatingPrompt, EscapeOrCloseRejectsButStillRecordsTheShowing) {
    const std::function<void(RatingDialog&)> other_ways[] = {
        [](RatingDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](RatingDialog& d) { d.close(); },
    };
    for (const auto& answer : other_ways) {
        PromptRun r;
        const QByteArray file = r.run(answer);
        EXPECT_EQ(r.dialogs, 1);
        EXPECT_EQ(r.store_openings, 0);
        EXPECT_EQ(file, QByteArray(R"({"last_prompt": "2025-03-01", )"
                                   R"("first_prompt_date": "2025-03-01", "rate_clicks": 0})"));
    }
}

TEST(RatingPrompt, WindowCloseShowsTheDialogOnceADay) {
    ReviewFixture f;
    auto prompts = std::make_shared<FakePrompts>();
    int dialogs = 0;
    // This handler rejects at once, like a user who dismisses the prompt without rating.
    prompts->dialog_handler = [&](QDialog& dialog) {
        ++dialogs;
        dialog.reject();
        return dialog.result();
    };
    WindowServices services;
    services.prompts = prompts;
    const ReviewEnvironment environment = f.environment();
    // The shared pointer and the environment are captured by value, so the closure keeps both
    // alive for as long as the window holds it.
    services.close_prompt = [prompts, environment](QWidget* parent) {
        show_rating_prompt_if_needed(parent, *prompts, environment, [] {});
    };
    AdvancedVexlora window(services);
    window.show();
    EXPECT_FALSE(QDir(f.dir()).exists());  // not made at start-up

    // close() returning true shows that the prompt does not stop the window from closing.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(dialogs, 1);
    const QByteArray first = f.read().value_or("missing");
    EXPECT_EQ(first, QByteArray(R"({"last_prompt": "2025-03-01", )"
                                R"("first_prompt_date": "2025-03-01", "rate_clicks": 0})"));

    // A line break that any rewrite would drop shows that the second close writes nothing.
    f.write(first + '\n');
    // The window is shown again so it can be closed a second time on the same day.
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(f.read().value_or("missing"), first + '\n');
}

}  // namespace
}  // namespace vexlora
