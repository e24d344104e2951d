/*
 * Decides at each close whether to show the review dialog, from two date members and a count in
 * the settings object. run_review_schedule loads the object and hands it to plan_review.
 * plan_review checks the members and picks a step. The close then ends, saves the object, or calls
 * ask and saves what record_showing returns. A file that cannot be loaded, or a member of the
 * wrong type, ends the close with no dialog.
 */
#include "review/review_schedule.h"

#include <QRegularExpression>
#include <limits>

namespace vexlora {
namespace {

const char* const DATE_FORMAT = "yyyy-MM-dd";

// A date member: null, missing or "" count as no date (an invalid QDate); any other value must
// be a valid date string, else the whole object is refused (nothing).
std::optional<QDate> read_date(const Settings& settings, const char* key) {
    const auto it = settings.find(key);
    // A missing key and a JSON null both mean no date yet, the same as an empty string below.
    if (it == settings.end() || it->is_null()) {
        return QDate();
    }
    // Any other JSON type, such as a number or an object, makes the whole object unusable rather
    // than being treated as no date.
    if (!it->is_string()) {
        return std::nullopt;
    }
    const QString text = QString::fromStdString(it->get<std::string>());
    if (text.isEmpty()) {
        return QDate();
    }
    // A string in the wrong shape, or with an impossible month or day, gives an invalid QDate here
    // and so refuses the object.
    const QDate date = parse_settings_date(text);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

// A whole number that can still count one more acceptance; a missing key counts as 0.
std::optional<std::int64_t> read_count(const Settings& settings, const char* key) {
    const auto it = settings.find(key);
    if (it == settings.end()) {
        return 0;
    }
    // Floating-point numbers are refused, even whole-valued ones such as 3.0.
    if (!it->is_number_integer()) {
        return std::nullopt;
    }
    constexpr auto LIMIT = std::numeric_limits<std::int64_t>::max();
    // An unsigned value at or above the int64 maximum is refused before get<std::int64_t> could
    // convert it out of range. Negative counts pass and are kept as they are.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() >= static_cast<std::uint64_t>(LIMIT)) {
        return std::nullopt;
    }
    const auto count = it->get<std::int64_t>();
    // The maximum itself is refused so that record_showing's plan.rate_clicks + 1 cannot overflow.
    if (count == LIMIT) {
        return std::nullopt;
    }
    return count;
}

}  // namespace

QDate parse_settings_date(const QString& text) {
    // Only text of exactly four, two and two digits joined by hyphens reaches QDate::fromString. A
    // 13th month still parses to an invalid date there.
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!pattern.match(text).hasMatch()) {
        return QDate();
    }
    return QDate::fromString(text, QString::fromLatin1(DATE_FORMAT));
}

QString format_settings_date(const QDate& date) {
    return date.toString(QString::fromLatin1(DATE_FORMAT));
}

// settings is a copy, so filling in first_prompt_date changes only the plan's object, which is
// saved later only if the step calls for it.
std::optional<ReviewPlan> plan_review(Settings settings, const QDate& today) {
    const auto last_prompt = read_date(settings, "last_prompt");
    const auto first_prompt = read_date(settings, "first_prompt_date");
    const auto rate_clicks = read_count(settings, "rate_clicks");
    if (!last_prompt || !first_prompt || !rate_clicks) {
        return std::nullopt;
    }
    QDate first = *first_prompt;
    // On the first close ever, the first date becomes today, so daysTo is 0 and the step falls
    // through to the last-prompt test.
    if (!first.isValid()) {
        first = today;
        settings["first_prompt_date"] = format_settings_date(today).toStdString();
    }

    ReviewPlan plan;
    plan.rate_clicks = *rate_clicks;
    // Worked case: a first date 180 or more days back gives rewrite, whatever last_prompt holds.
    // At 179 days with last_prompt 30 days back, the step is ask. With last_prompt 29 days back,
    // it stays nothing.
    if (first.daysTo(today) >= PROMPTING_PERIOD_DAYS) {
        plan.step = ReviewStep::rewrite;
    } else if (!last_prompt->isValid() || last_prompt->daysTo(today) >= PROMPT_INTERVAL_DAYS) {
        plan.step = ReviewStep::ask;
    }
    plan.settings = std::move(settings);
    return plan;
}

Settings record_showing(const ReviewPlan& plan, const QDate& today, bool accepted) {
    Settings settings = plan.settings;
    if (accepted) {
        // last_prompt is updated below whether or not the user accepted; only an acceptance raises
        // the count.
        settings["rate_clicks"] = plan.rate_clicks + 1;
    }
    settings["last_prompt"] = format_settings_date(today).toStdString();
    return settings;
}

void run_review_schedule(const ReviewEnvironment& environment, const std::function<bool()>& ask) {
    const QDate today = environment.today();
    std::optional<ReviewPlan> plan;
    try {
        // load_settings may itself create and write the default file before any step is chosen.
        plan = plan_review(load_settings(environment.settings_dir), today);
    } catch (const SettingsError&) {
        return;  // the user's file stays as it is; no prompt this time
    }
    if (!plan) {
        return;
    }
    switch (plan->step) {
        case ReviewStep::nothing:
            return;
        case ReviewStep::rewrite:
            // save_settings' false result is ignored here and below; the window closes all the
            // same.
            save_settings(environment.settings_dir, plan->settings);
            return;
        case ReviewStep::ask: {
            // The dialog is shown first, so the saved last_prompt and count describe this showing.
            const bool accepted = ask();
            save_settings(environment.settings_dir, record_showing(*plan, today, accepted));
            return;
        }
    }
}

}  // namespace vexlora
