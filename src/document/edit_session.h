#pragma once
// The document being edited and every change to it, without widgets. Each change runs here and
// is announced by signals; the window refreshes its previews and buttons, and the tone tab its
// sliders, on those alone.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "document/edit_runner.h"
#include "document/image_document.h"
#include "document/tone_rendering.h"

namespace vexlora {

class Cancellation;

class EditSession : public QObject {
    Q_OBJECT
  public:
    // A tool's computation: the new pixels from the edited picture; throws on failure.
    using Computation = std::function<QImage(const Picture& edited)>;
    // One the user may stop; it watches `cancel` (and may throw Cancelled).
    using CancellableComputation =
        std::function<QImage(const Picture& edited, Cancellation& cancel)>;

    EditSession(EditRunner& runner, std::unique_ptr<ToneRendering> renderer,
                QObject* parent = nullptr);
    ~EditSession() override;

    const ImageDocument& document() const { return document_; }

    // A freshly decoded picture (already in working form) with its file's facts replaces the
    // whole document.
    void load(const QString& path, Picture picture);
    // The same for a picture from the clipboard, which has no source file.
    void load_pasted(const QImage& image);
    // "Remove Image": the document empties and the slider buffers are given back.
    void clear();
    // "Reset Edits": back to the original with default tone; does nothing without a picture.
    void reset_edits();
    // "Undo Last Change": returns false when there is nothing to undo.
    bool undo_last_change();
    // Redo (Ctrl+Y): takes the last undo back; returns false when there is nothing to redo.
    // Any change other than undo and redo clears what can be redone.
    bool redo_last_change();
    void mark_saved();
    void set_tone_setting(double ToneSettings::*setting, double value);
    void reset_tone();

    // The edit operation: computation on the runner, snapshot, the result (made RGBA) replaces
    // the edited image with what `changes` says the computation changes, dirty. On failure the
    // snapshot stays, the edited image and the dirty flag are as before, and the failure's
    // description is returned. The user may cancel it (the image kernels stop between rows): a
    // cancelled edit leaves no trace, it throws Cancelled with the document exactly as it was.
    std::optional<QString> apply(const QString& operation, const Computation& compute,
                                 PictureChanges changes = PIXELS_ONLY);
    // The same operation for a computation that also watches the cancellation itself.
    std::optional<QString> apply_cancellable(const QString& operation,
                                             const CancellableComputation& compute,
                                             PictureChanges changes = PIXELS_ONLY);
    // The straighten angle as a setting: `turn` computes from the picture before straightening
    // (ImageDocument::picture_before_straightening), on the runner as apply_cancellable does, and
    // its result is one edit that undo takes back. 0° gives that picture back exactly.
    std::optional<QString> apply_straighten(const QString& operation, double degrees,
                                            const CancellableComputation& turn);
    // The tone-slider step: the same operation, recomputing from the original with the tone
    // settings on the calling thread. Consecutive steps share the snapshot of the first; a
    // failed step records nothing.
    std::optional<QString> apply_tone();
    // What the window's previews hold, counted against the document's memory budget.
    void set_preview_bytes(std::size_t bytes) { preview_bytes_ = bytes; }

    // Runs work that leaves the document as it is (writing files) and returns its failure, if any.
    std::optional<QString> run_reporting_failure(const QString& operation,
                                                 const std::function<void()>& work);

  signals:
    void originalChanged();
    void editedChanged();
    // Emitted when ImageDocument::button_states() differs from what was last announced.
    void buttonStatesChanged();
    // The tone settings were set or put back (a reset); the sliders follow them.
    void toneSettingsChanged();

  private:
    // When the undo snapshot is taken: a tool's once its outcome is known (success or failure,
    // never on a cancel); a slider step's only on success, and only by the first of a run.
    enum class Snapshot { OnOutcome, OnFirstSuccessOfRun };

    // How a result enters the document.
    using Keep = std::function<void(const QImage& result)>;

    std::optional<QString> edit(Snapshot snapshot, const std::function<QImage()>& produce,
                                const Keep& keep);
    std::optional<QString> edit(Snapshot snapshot, const std::function<QImage()>& produce,
                                PictureChanges changes = PIXELS_ONLY);
    // `compute` from `input` on the runner, its result in working form.
    QImage run_on_runner(const QString& operation, const CancellableComputation& compute,
                         const Picture& input);
    void announce(bool original, bool edited);
    void fit_budget();

    EditRunner& runner_;
    std::unique_ptr<ToneRendering> renderer_;
    ImageDocument document_;
    ButtonStates announced_states_;
    std::size_t preview_bytes_ = 0;
};

}  // namespace vexlora
