#pragma once
// What a tool tab (ui/tabs/tool_tab.h) needs from the window it sits in: the page helpers, the
// guard that a picture is loaded, the edit operation and the failure guards, the prompts and the
// edit session. The window implements it; a tab sees no more of the window than this.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "document/edit_session.h"
#include "tools/tool_declaration.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vexlora {

class ForegroundSegmenter;
class PreviewBox;
class Prompts;

class TabHost {
  public:
    using CancellableComputation = EditSession::CancellableComputation;

    // The parent of the tab's prompts and dialogs.
    virtual QWidget* dialog_parent() = 0;
    virtual Prompts& prompts() = 0;
    virtual EditSession& edit_session() = 0;
    virtual const ImageDocument& document() const = 0;
    // The cut-out's segmenter; may be null (the cut-out then reports that none is available).
    virtual std::shared_ptr<ForegroundSegmenter> segmenter() const = 0;
    // The box that shows the edited picture, for what a tab draws over it (a crop frame, the
    // straighten preview); null before the window is built.
    virtual PreviewBox* edited_preview() = 0;

    // A push button wired the one way: icon 30 × 30 if the asset exists, click feedback, action.
    virtual QPushButton* make_button(const QString& text, const char* asset,
                                     const std::function<void()>& action) = 0;
    // The tool's button: its label and icon.
    QPushButton* make_tool_button(const ToolDeclaration& tool,
                                  const std::function<void()>& action) {
        return make_button(tool.text(), tool.asset, action);
    }
    // A tool tab page: vertical layout with the given spacing and the 11-point bold title.
    virtual QVBoxLayout* make_tab_page(QWidget*& page, const QString& title, int spacing) = 0;
    virtual void add_tab(QWidget* page, const char* asset, const QString& title) = 0;
    // Ends a tab of the usual form (a row of controls, then a stretch beside and below it) and
    // adds it with its icon and title.
    virtual void finish_row_tab(QWidget* page, QVBoxLayout* layout, QHBoxLayout* row,
                                const char* asset, const QString& title) = 0;

    // Shows the "No Image" warning and returns false when no picture is loaded.
    virtual bool ensure_image_loaded() = 0;
    // The edit operation after its input is gathered: the session's apply on the busy runner
    // (computation on a worker thread, snapshot, replace, dirty). `operation` names the work
    // in the progress dialog ("Removing background"), whose "Cancel" (or closing the window)
    // requests the cancellation the computation watches: a cancelled edit leaves no trace (no
    // snapshot, not dirty, no box). On failure shows "{failure_heading}:\n{error}" ("Resize
    // failed") and returns false. `changes`: what the result changes beyond the pixels.
    virtual bool apply_cancellable_edit(const QString& operation, const QString& failure_heading,
                                        const CancellableComputation& compute,
                                        PictureChanges changes) = 0;
    // The same guard around an edit the session runs (`edit` is one of its apply calls): a
    // cancelled edit reports nothing, a failure shows "{failure_heading}:\n{error}"; returns
    // whether the edit succeeded.
    virtual bool guard_edit(const QString& failure_heading,
                            const std::function<std::optional<QString>()>& edit) = 0;
    // The failure guard alone: runs work on the busy runner; on failure shows
    // "{failure_heading}:\n{error}" in a critical box titled "Error" and returns false.
    virtual bool run_reporting_failure(const QString& operation, const QString& failure_heading,
                                       const std::function<void()>& work) = 0;
    // As run_reporting_failure, for work that writes the edited image somewhere: the "Error" box
    // also offers "Save As…", so the edit can still be kept elsewhere.
    virtual bool run_reporting_failure_offering_save_as(const QString& operation,
                                                        const QString& failure_heading,
                                                        const std::function<void()>& work) = 0;

    // "Save As" with its dialog starting at `proposed_path`: where a picture with no source file
    // is written.
    virtual void save_edited_image_as(const QString& proposed_path) = 0;

    // The tool's edit with its values (gathered by the tab): its own computation, under its
    // busy text and failure heading, cut-outs by this window's segmenter, with the changes its
    // declaration states.
    bool apply_tool(const ToolDeclaration& tool, const ParameterValues& values = {});
    // The straighten tool's edit at `degrees`: a setting over the picture before straightening
    // (EditSession::apply_straighten).
    bool apply_straighten(const ToolDeclaration& tool, double degrees);

  private:
    // The tool's computation bound to its values and this window's context.
    CancellableComputation bound_computation(const ToolDeclaration& tool,
                                             const ParameterValues& values) const;

  protected:
    ~TabHost() = default;
};

}  // namespace vexlora
