// The bottom buttons' actions and the edit operation that every tool follows.

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <exception>
#include <new>

#include "app/busy_runner.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "imaging/working_image.h"
#include "segmentation/cancellation.h"

namespace vexlora {
namespace {

// A missing button is skipped, so states can be applied before every button exists.
void set_enabled(QPushButton* button, bool enabled) {
    if (button) {
        button->setEnabled(enabled);
    }
}

QString describe(const std::exception& error) {
    // An allocation failure carries no useful message, so it gets a readable one.
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        return QStringLiteral("Not enough memory for this picture.");
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

// Shows the warning itself, so callers only need to return when this gives false.
bool AdvancedVexlora::ensure_image_loaded() {
    if (document_.is_loaded()) {
        return true;
    }
    prompts().warning(this, QStringLiteral("No Image"),
                      QStringLiteral("Please load an input image first."));
    return false;
}

void AdvancedVexlora::push_undo() {
    // The buttons are refreshed only when the document reports that a snapshot was pushed.
    if (document_.push_undo()) {
        update_buttons_state();
    }
}

// Nothing is redrawn when there was nothing to undo.
void AdvancedVexlora::undo_last_change() {
    if (!document_.undo_last_change()) {
        return;
    }
    update_edited_preview();
    update_buttons_state();
}

void AdvancedVexlora::mark_dirty() {
    document_.mark_dirty();
    update_buttons_state();
}

void AdvancedVexlora::update_buttons_state() {
    const ButtonStates states = document_.button_states();
    set_enabled(save_button, states.save);
    set_enabled(undo_button, states.undo);
    set_enabled(clear_button, states.clear);
    set_enabled(reset_button, states.reset);
}

// The document's edits and the tone controls return to defaults before both previews and the
// buttons are redrawn.
void AdvancedVexlora::reset_edits() {
    if (!ensure_image_loaded()) {
        return;
    }
    document_.reset_edits();
    reset_filters_to_default();
    update_original_preview();
    update_edited_preview();
    update_buttons_state();
}

// Clearing needs no loaded image, so it works on an empty document too.
void AdvancedVexlora::clear_image() {
    document_.clear();
    if (input_line) {
        input_line->clear();
    }
    update_original_preview();
    update_edited_preview();
    update_buttons_state();
}

void AdvancedVexlora::reset_filters_to_default() {
    document_.reset_tone();
    // The sliders move (and their labels follow), but the tone handlers stay silent.
    restoring_filter_defaults_ = true;
    for (QSlider* slider :
         {slider_brightness, slider_contrast, slider_saturation, slider_sharpness}) {
        if (slider) {
            slider->setValue(10);
        }
    }
    if (slider_temperature) {
        slider_temperature->setValue(0);
    }
    restoring_filter_defaults_ = false;
}

// Snapshots first, computes on a worker through run_guarded, and replaces the edited picture only
// on success; a failure therefore still leaves the snapshot and the picture unchanged.
bool AdvancedVexlora::apply_edit(const QString& operation, const QString& failure_heading,
                                 const EditComputation& compute) {
    push_undo();
    // QImage copies share their data, so this cheap copy gives the worker a fixed input even if
    // the document's picture is replaced meanwhile.
    const QImage input = document_.edited_image;
    QImage result;
    const bool done = run_guarded(operation, failure_heading, [&compute, &input, &result] {
        // The computation's result is converted to the working image format before it reaches the
        // document.
        result = to_working_image(compute(input));
    });
    if (!done) {
        return false;
    }
    document_.replace_edited(result);
    update_edited_preview();
    mark_dirty();
    return true;
}

bool AdvancedVexlora::apply_cancellable_edit(const QString& operation,
                                             const QString& failure_heading,
                                             const CancellableComputation& compute) {
    const QImage input = document_.edited_image;
    QImage result;
    // The snapshot is taken once the outcome is known, so a cancelled edit never leaves one;
    // it records the same picture the edit operation would have recorded before computing.
    const auto compute_result = [&compute, &input, &result](Cancellation& cancel) {
        result = to_working_image(compute(input, cancel));
    };
    try {
        busy_runner().run_cancellable(operation, compute_result);
    } catch (const Cancelled&) {
        return false;
    } catch (const std::exception& error) {
        // A failure still records a snapshot, matching apply_edit, which pushes one before
        // computing.
        push_undo();
        prompts().critical(this, QStringLiteral("Error"),
                           QStringLiteral("%1:\n%2").arg(failure_heading, describe(error)));
        return false;
    }
    push_undo();
    document_.replace_edited(result);
    update_edited_preview();
    mark_dirty();
    return true;
}

// Turns any std::exception from the work into an error dialog headed by failure_heading;
// exceptions of other types pass through to the caller.
bool AdvancedVexlora::run_guarded(const QString& operation, const QString& failure_heading,
                                  const std::function<void()>& work) {
    try {
        busy_runner().run(operation, work);
    } catch (const std::exception& error) {
        prompts().critical(this, QStringLiteral("Error"),
                           QStringLiteral("%1:\n%2").arg(failure_heading, describe(error)));
        return false;
    }
    return true;
}

}  // namespace vexlora
