#pragma once
// A Prompts that shows nothing: it records every message and answers from scripted queues.

#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

#include "ui/shell/prompts.h"

namespace vexlora::test {

struct RecordedMessage {
    QString kind;  // "warning", "critical", "information" or "question"
    QString title;
    QString text;
    QString offered_action = {};  // the extra button a critical box offered, if any
};

struct SaveRequest {
    QString caption;
    QString proposed_path;
    QString filter;
};

class FakePrompts : public Prompts {
  public:
    std::vector<RecordedMessage> messages;
    std::deque<QString> file_answers;  // empty string: cancel
    std::deque<std::optional<QColor>> color_answers;
    std::vector<QString> file_captions;
    std::vector<QString> file_filters;           // each open dialog's filter, in order
    std::vector<QString> selected_file_filters;  // the entry each open dialog started on
    std::deque<QString> save_answers;            // empty string: cancel
    std::vector<SaveRequest> save_requests;
    std::deque<bool> confirm_answers;  // none left: "No"
    std::deque<bool> action_answers;   // none left: "OK", not the offered action
    // Drives a modal dialog instead of the user (e.g. clicks one of its buttons); without it
    // the dialog is rejected, as when the user closes it.
    std::function<int(QDialog&)> dialog_handler;

    void warning(QWidget*, const QString& title, const QString& text) override;
    void critical(QWidget*, const QString& title, const QString& text) override;
    void information(QWidget*, const QString& title, const QString& text) override;
    QString open_file(QWidget*, const QString& caption, const QString&, const QString& filter,
                      const QString& selected_filter) override;
    QString save_file(QWidget*, const QString& caption, const QString& proposed_path,
                      const QString& filter) override;
    bool confirm(QWidget*, const QString& title, const QString& text) override;
    bool critical_with_action(QWidget*, const QString& title, const QString& text,
                              const QString& action) override;
    std::optional<QColor> choose_color(QWidget*) override;
    int run_dialog(QDialog& dialog) override;

    const RecordedMessage* last() const { return messages.empty() ? nullptr : &messages.back(); }
};

}  // namespace vexlora::test
