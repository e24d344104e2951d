/*
 * Implements the scripted Prompts. Each message box appends a RecordedMessage to messages, and
 * each question takes the front of its own queue. Once a queue is empty, the answer falls back to
 * cancel, "No" or "OK". The open and save dialogs log their caption and filter before answering,
 * so a test can check what was asked even when it scripted no answer. Tests fill the queues before
 * the code under test asks, and the answers are used up in order.
 */
#include "support/fake_prompts.h"

namespace vexlora::test {

void FakePrompts::warning(QWidget*, const QString& title, const QString& text) {
    messages.push_back({QStringLiteral("warning"), title, text});
}

void FakePrompts::critical(QWidget*, const QString& title, const QString& text) {
    messages.push_back({QStringLiteral("critical"), title, text});
}

void FakePrompts::information(QWidget*, const QString& title, const QString& text) {
    messages.push_back({QStringLiteral("information"), title, text});
}

QString FakePrompts::open_file(QWidget*, const QString& caption, const QString&,
                               const QString& filter, const QString& selected_filter) {
    file_captions.push_back(caption);
    file_filters.push_back(filter);
    selected_file_filters.push_back(selected_filter);
    // With nothing queued, the dialog answers as if cancelled, with an empty string.
    if (file_answers.empty()) {
        return QString();
    }
    QString answer = file_answers.front();
    file_answers.pop_front();
    return answer;
}

namespace {

// Pops and returns the front answer, or returns `fallback` when none is queued. The save, confirm
// and action prompts all use it.
template <typename T>
T take_or(std::deque<T>& answers, T fallback) {
    if (answers.empty()) {
        return fallback;
    }
    T answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

QString FakePrompts::save_file(QWidget*, const QString& caption, const QString& proposed_path,
                               const QString& filter) {
    save_requests.push_back({caption, proposed_path, filter});
    return take_or(save_answers, QString());
}

bool FakePrompts::confirm(QWidget*, const QString& title, const QString& text) {
    // A confirmation is logged as a "question" in the same list as the boxes, so a test reads
    // every prompt in the order it was shown.
    messages.push_back({QStringLiteral("question"), title, text});
    return take_or(confirm_answers, false);
}

bool FakePrompts::critical_with_action(QWidget*, const QString& title, const QString& text,
                                       const QString& action) {
    // The kind stays "critical", so a check for critical boxes finds this form too; the offered
    // button is kept alongside it.
    messages.push_back({QStringLiteral("critical"), title, text, action});
    return take_or(action_answers, false);
}

std::optional<QColor> FakePrompts::choose_color(QWidget*) {
    if (color_answers.empty()) {
        return std::nullopt;
    }
    auto answer = color_answers.front();
    color_answers.pop_front();
    return answer;
}

int FakePrompts::run_dialog(QDialog& dialog) {
    if (dialog_handler) {
        return dialog_handler(dialog);
    }
    // With no handler set, the dialog ends as if the user had closed it. A handler decides the
    // result instead.
    dialog.reject();
    return QDialog::Rejected;
}

}  // namespace vexlora::test
