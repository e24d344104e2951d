// The bottom buttons' actions and the window's side of the edit operation that every tool
// follows; the document changes in the session, whose signals refresh the window.

#include <QLineEdit>
#include <QPushButton>

#include "core/cancellation.h"
#include "core/file_write.h"
#include "ui/shell/busy_runner.h"
#include "ui/shell/main_window.h"
#include "ui/shell/prompts.h"

namespace vexlora {
namespace {

void set_enabled(QPushButton* button, bool enabled) {
    if (button) {
        button->setEnabled(enabled);
    }
}

}  // namespace

bool AdvancedVexlora::ensure_image_loaded() {
    if (document().is_loaded()) {
        return true;
    }
    prompts().warning(this, QStringLiteral("No Image"),
                      QStringLiteral("Please load an input image first."));
    return false;
}

void AdvancedVexlora::undo_last_change() {
    session_.undo_last_change();
}

void AdvancedVexlora::redo_last_change() {
    session_.redo_last_change();
}

void AdvancedVexlora::update_buttons_state() {
    const ButtonStates states = document().button_states();
    set_enabled(save_button, states.save);
    set_enabled(undo_button, states.undo);
    set_enabled(clear_button, states.clear);
    set_enabled(reset_button, states.reset);
}

void AdvancedVexlora::reset_edits() {
    if (!ensure_image_loaded()) {
        return;
    }
    session_.reset_edits();
}

void AdvancedVexlora::clear_image() {
    session_.clear();
    if (input_line) {
        input_line->clear();
    }
}

void AdvancedVexlora::reset_filters_to_default() {
    session_.reset_tone();
}

bool AdvancedVexlora::apply_cancellable_edit(const QString& operation,
                                             const QString& failure_heading,
                                             const CancellableComputation& compute,
                                             PictureChanges changes) {
    cancel_preview_mode();  // another tool's edit: the mode's own apply goes on
    return guard_edit(failure_heading, [this, &operation, &compute, changes] {
        return session_.apply_cancellable(operation, compute, changes);
    });
}

bool AdvancedVexlora::guard_edit(const QString& failure_heading,
                                 const std::function<std::optional<QString>()>& edit) {
    try {
        return report_failure(failure_heading, edit());
    } catch (const Cancelled&) {
        return false;  // the user stopped it: nothing to report
    }
}

bool AdvancedVexlora::run_reporting_failure(const QString& operation,
                                            const QString& failure_heading,
                                            const std::function<void()>& work) {
    return report_failure(failure_heading, session_.run_reporting_failure(operation, work));
}

bool AdvancedVexlora::report_failure(const QString& failure_heading,
                                     const std::optional<QString>& error) {
    if (!error) {
        return true;
    }
    if (writes_abandoned()) {
        return false;  // the program is ending (a signal): no box to hold it up
    }
    prompts().critical(this, QStringLiteral("Error"),
                       QStringLiteral("%1:\n%2").arg(failure_heading, *error));
    return false;
}

}  // namespace vexlora
