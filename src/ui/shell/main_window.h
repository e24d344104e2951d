#pragma once
// The main window: it assembles the layout, gathers input and shows results. Each tool tab is its
// own class under ui/tabs/, which sees the window only as its TabHost; the window builds them in
// the order of ui/tabs/tab_list.cpp and knows them only as ToolTabs. The document and its changes
// live in the edit session, whose signals alone refresh the previews, the buttons and the sliders.

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "document/edit_session.h"
#include "ui/tabs/tab_host.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vexlora {

class BusyRunner;
class LockedPreviews;
class PreviewRowLayout;
class ToolTab;
enum class ExportFormat;

// What the window needs from outside; the program passes the real ones, tests their fakes.
struct WindowServices {
    std::shared_ptr<Prompts> prompts;
    std::shared_ptr<ForegroundSegmenter> segmenter;
    // Runs at close, before the window closes (the review prompt); may be empty.
    std::function<void(QWidget* parent)> close_prompt;
    // The frame the window manager puts around `window`, in logical pixels; empty: the
    // platform's own answer (none before the window manager has framed it).
    std::function<QMargins(const QWidget& window)> frame_margins;
};

class AdvancedVexlora : public QMainWindow, public TabHost {
    Q_OBJECT
  public:
    explicit AdvancedVexlora(WindowServices services, QWidget* parent = nullptr);
    ~AdvancedVexlora() override;

    const ImageDocument& document() const override { return session_.document(); }
    Prompts& prompts() override { return *services_.prompts; }
    QWidget* dialog_parent() override { return this; }
    EditSession& edit_session() override { return session_; }
    std::shared_ptr<ForegroundSegmenter> segmenter() const override { return services_.segmenter; }
    PreviewBox* edited_preview() override;
    BusyRunner& busy_runner() { return *busy_runner_; }
    // The tool tabs in the strip's order; empty until built.
    const std::vector<std::unique_ptr<ToolTab>>& tool_tabs() const { return tool_tabs_; }

    // Widgets other units reach (the tools' ones are the tabs'); empty until built.
    QTabWidget* tabs = nullptr;
    QLineEdit* input_line = nullptr;
    QLabel* preview_original_label = nullptr;
    QLabel* preview_edited_label = nullptr;
    QPushButton* browse_button = nullptr;
    QPushButton* undo_button = nullptr;
    QPushButton* clear_button = nullptr;
    QPushButton* reset_button = nullptr;
    QPushButton* save_button = nullptr;

    // Shell
    void apply_neon_theme();
    // The tab page helpers (TabHost).
    QPushButton* make_button(const QString& text, const char* asset,
                             const std::function<void()>& action) override;
    QVBoxLayout* make_tab_page(QWidget*& page, const QString& title, int spacing) override;
    void add_tab(QWidget* page, const char* asset, const QString& title) override;
    void finish_row_tab(QWidget* page, QVBoxLayout* layout, QHBoxLayout* row, const char* asset,
                        const QString& title) override;

    // Input and previews; the previews and the buttons follow the session's signals.
    void browse_input();
    bool load_input_image(const QString& path);
    // Ctrl+V: the clipboard's picture (a local picture file's URL, or an image) as a new
    // document, as a load; anything else (text) does nothing.
    void paste_from_clipboard();
    // Ctrl+C: the edited picture onto the clipboard, as an image and as PNG data (its alpha
    // kept); nothing without a picture.
    void copy_edited_image();
    void update_original_preview();
    void update_edited_preview();

    // Document actions
    bool ensure_image_loaded() override;
    void undo_last_change();
    // Ctrl+Y and Ctrl+Shift+Z: takes the last undo back; nothing when there is nothing to redo.
    void redo_last_change();
    void update_buttons_state();
    void reset_edits();
    void clear_image();
    // The tone settings back at their defaults; the sliders follow the session's signal.
    void reset_filters_to_default();
    // The mode on the edited preview cancelled (the picture as it was), unless it is applying
    // its own edit: on a tab change, a new or changed picture, another tool.
    void cancel_preview_mode();
    // The edit operation and the failure guards (TabHost, which says what they do).
    bool apply_cancellable_edit(const QString& operation, const QString& failure_heading,
                                const CancellableComputation& compute,
                                PictureChanges changes) override;
    bool guard_edit(const QString& failure_heading,
                    const std::function<std::optional<QString>()>& edit) override;
    bool run_reporting_failure(const QString& operation, const QString& failure_heading,
                               const std::function<void()>& work) override;

    // Saving
    void save_edited_image();
    // Ctrl+Shift+S: the edited image under a name the user chooses, in the format its extension
    // names (imaging/codecs/file_formats.h); never over the source picture, asking before it
    // replaces another file.
    void save_edited_image_as();
    // The same, the dialog starting at `proposed_path` (TabHost).
    void save_edited_image_as(const QString& proposed_path) override;
    bool run_reporting_failure_offering_save_as(const QString& operation,
                                                const QString& failure_heading,
                                                const std::function<void()>& work) override;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void init_ui();
    QWidget* build_header();
    QWidget* build_tools_panel();
    // Each tab of tab_list.cpp, made and built in turn into `tabs`.
    void build_tool_tabs();
    QWidget* build_preview_panel();
    void add_shortcuts();
    // Ctrl+V and Ctrl+C (ui/shell/clipboard_actions.cpp).
    void add_clipboard_shortcuts();
    void fit_to_screen();
    QMargins frame_margins() const;
    // Carries out a close asked for during a run, once the run and any box it shows are done.
    void close_once_idle();

    // Shows "{failure_heading}:\n{error}" in a critical box titled "Error" when there is one.
    bool report_failure(const QString& failure_heading, const std::optional<QString>& error);
    // After the edited image is written to `path`: the document is clean and "Saved" shows it.
    void finish_save(const QString& path);
    // After the session took a new picture: the path field shows `shown_source` and the sliders
    // return to their defaults.
    void finish_load(const QString& shown_source);
    // The pasted picture `work` produces (on the busy runner) becomes the document.
    void load_pasted(const std::function<QImage()>& work);
    // Writes the edited image to `path` in `format`; the ending of a successful Save As.
    void write_save_as(const QString& path, ExportFormat format);

    WindowServices services_;
    std::unique_ptr<BusyRunner> busy_runner_;
    bool close_when_idle_ = false;  // closing asked for during a run
    EditSession session_;           // runs its edits on busy_runner_, declared before it
    std::vector<std::unique_ptr<ToolTab>> tool_tabs_;
    PreviewRowLayout* preview_row_ = nullptr;
    LockedPreviews* locked_previews_ = nullptr;
    bool shown_once_ = false;
    QMargins fitted_frame_;  // the frame the last fit to the screen allowed for
};

}  // namespace vexlora
