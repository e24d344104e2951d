#include "document/edit_session.h"

#include <exception>
#include <new>
#include <utility>

#include "core/cancellation.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

QString describe(const std::exception& error) {
    // A bare bad_alloc says nothing a user can read; a picture's own shortage names its size.
    if (dynamic_cast<const std::bad_alloc*>(&error) &&
        !dynamic_cast<const PictureMemoryError*>(&error)) {
        return QStringLiteral("Not enough memory for this picture.");
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

EditSession::EditSession(EditRunner& runner, std::unique_ptr<ToneRendering> renderer,
                         QObject* parent)
    : QObject(parent), runner_(runner), renderer_(std::move(renderer)) {}

EditSession::~EditSession() = default;

void EditSession::load(const QString& path, Picture picture) {
    document_.load(path, std::move(picture));
    renderer_->release();  // sized for the previous picture
    announce(true, true);
}

void EditSession::load_pasted(const QImage& image) {
    document_.load_pasted(image);
    renderer_->release();
    announce(true, true);
}

void EditSession::clear() {
    document_.clear();
    renderer_->release();
    announce(true, true);
}

void EditSession::reset_edits() {
    if (!document_.is_loaded()) {
        return;
    }
    document_.reset_edits();
    announce(false, true);
    emit toneSettingsChanged();
}

bool EditSession::undo_last_change() {
    if (!document_.undo_last_change()) {
        return false;
    }
    announce(false, true);
    return true;
}

bool EditSession::redo_last_change() {
    if (!document_.redo_last_change()) {
        return false;
    }
    announce(false, true);
    return true;
}

void EditSession::mark_saved() {
    document_.mark_saved();
    announce(false, false);
}

void EditSession::set_tone_setting(double ToneSettings::*setting, double value) {
    ToneSettings tone = document_.tone();
    tone.*setting = value;
    document_.set_tone(tone);
    emit toneSettingsChanged();
}

void EditSession::reset_tone() {
    document_.reset_tone();
    emit toneSettingsChanged();
}

std::optional<QString> EditSession::apply(const QString& operation, const Computation& compute,
                                          PictureChanges changes) {
    return apply_cancellable(
        operation, [&compute](const Picture& edited, Cancellation&) { return compute(edited); },
        changes);
}

std::optional<QString> EditSession::apply_cancellable(const QString& operation,
                                                      const CancellableComputation& compute,
                                                      PictureChanges changes) {
    return edit(
        Snapshot::OnOutcome,
        [this, &operation, &compute] {
            return run_on_runner(operation, compute, document_.edited_picture());
        },
        changes);
}

std::optional<QString> EditSession::apply_straighten(const QString& operation, double degrees,
                                                     const CancellableComputation& turn) {
    const QImage before = document_.picture_before_straightening();
    return edit(
        Snapshot::OnOutcome,
        [this, &operation, &turn, &before, degrees] {
            if (degrees == 0) {
                return before;
            }
            Picture input = document_.edited_picture();  // the file's facts, with these pixels
            input.restore(before, input.changes());
            return run_on_runner(operation, turn, input);
        },
        [this, &before, degrees](const QImage& result) {
            document_.replace_straightened(result, before, degrees);
        });
}

QImage EditSession::run_on_runner(const QString& operation, const CancellableComputation& compute,
                                  const Picture& input) {
    QImage result;
    runner_.run_cancellable(operation, [&compute, &input, &result](Cancellation& cancel) {
        // The image kernels check the same request between rows.
        const StopFlagScope kernels_stop(&cancel.flag());
        result = to_working_image(compute(input, cancel));
    });
    return result;
}

std::optional<QString> EditSession::apply_tone() {
    return edit(Snapshot::OnFirstSuccessOfRun,
                [this] { return renderer_->render(document_.original_image(), document_.tone()); });
}

std::optional<QString> EditSession::run_reporting_failure(const QString& operation,
                                                          const std::function<void()>& work) {
    try {
        runner_.run(operation, work);
    } catch (const std::exception& error) {
        return describe(error);
    }
    return std::nullopt;
}

// A tool records its own snapshot once the outcome is known: a failed edit leaves it on the
// history (undo then restores an identical picture), a cancelled one none. A slider step joins
// its run's snapshot only once it has a result: the first step of a run records the picture it
// replaces.
std::optional<QString> EditSession::edit(Snapshot snapshot, const std::function<QImage()>& produce,
                                         PictureChanges changes) {
    return edit(snapshot, produce, [this, changes](const QImage& result) {
        document_.replace_edited(result, changes);
    });
}

std::optional<QString> EditSession::edit(Snapshot snapshot, const std::function<QImage()>& produce,
                                         const Keep& keep) {
    if (!document_.is_loaded()) {
        return QStringLiteral("No picture is loaded.");
    }
    QImage result;
    try {
        result = produce();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        if (snapshot == Snapshot::OnOutcome) {
            document_.push_undo();
            announce(false, false);
        }
        return describe(error);
    }
    if (snapshot == Snapshot::OnFirstSuccessOfRun) {
        document_.push_undo_for_slider_change();
    } else if (snapshot == Snapshot::OnOutcome) {
        document_.push_undo();
    }
    keep(result);
    fit_budget();
    announce(false, true);
    return std::nullopt;
}

// One budget for all the document holds: the oldest snapshots go first, and when the newest
// alone is still too much, the renderer's kept buffers (the next slider step makes them anew).
void EditSession::fit_budget() {
    if (!document_.fit_budget(renderer_->held(), preview_bytes_)) {
        renderer_->release();
    }
}

void EditSession::announce(bool original, bool edited) {
    if (original) {
        emit originalChanged();
    }
    if (edited) {
        emit editedChanged();
    }
    const ButtonStates states = document_.button_states();
    if (!(states == announced_states_)) {
        announced_states_ = states;
        emit buttonStatesChanged();
    }
}

}  // namespace vexlora
