#pragma once
// The review schedule: the dialog at the first close ever, then at most once every 30 days,
// and never again from 180 days after that first close.

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "review/settings_store.h"

namespace vexlora {

inline constexpr int PROMPT_INTERVAL_DAYS = 30;
inline constexpr int PROMPTING_PERIOD_DAYS = 180;

// "YYYY-MM-DD"; an invalid QDate for anything else.
QDate parse_settings_date(const QString& text);
QString format_settings_date(const QDate& date);

// What one close does.
enum class ReviewStep {
    nothing,  // not due: nothing is written
    rewrite,  // the prompting period is over: the object is written back, no dialog
    ask,      // show the dialog, then record the showing
};

struct ReviewPlan {
    ReviewStep step = ReviewStep::nothing;
    Settings settings;             // with "first_prompt_date" filled in when it was null
    std::int64_t rate_clicks = 0;  // as read; a missing key counts as 0
};

// Reads the dates and the count and decides. Nothing when the object holds a date that is
// neither null, an empty string nor a valid date, or a count that is not a whole number.
std::optional<ReviewPlan> plan_review(Settings settings, const QDate& today);

// After the dialog: "rate_clicks" counts an acceptance, "last_prompt" becomes today.
Settings record_showing(const ReviewPlan& plan, const QDate& today, bool accepted);

// One close: loads the settings, runs the schedule and saves. `ask` shows the dialog and
// returns true when the user accepted it. A file that cannot be read or holds wrong types is
// left as it is and the dialog is skipped; a failed write is ignored.
void run_review_schedule(const ReviewEnvironment& environment, const std::function<bool()>& ask);

}  // namespace vexlora
