#pragma once
// The main window: it assembles the layout, gathers input and shows results. Each tool tab is its
// own class under ui/tabs/, which sees the window only as its TabHost; the window keeps the tabs'
// builder, handler and widget names as forwarders. The document and its changes live in the edit
// session, whose signals alone refresh the previews and the buttons.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "document/edit_session.h"
#include "ui/tabs/tab_host.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QVBoxLayout;

namespace vexlora {

class BackgroundTab;
class BusyRunner;
class EnhancementTab;
class ExportTab;
class FiltersTab;
class PreviewRowLayout;
class ResizeTab;
enum class ExportFormat;

// What the window needs from outside; the program passes the real ones, tests their fakes.
struct WindowServices {
    std::shared_ptr<Prompts> prompts;
    std::shared_ptr<ForegroundSegmenter> segmenter;
    // Runs at close, before the window closes (the review prompt); may be empty.
    std::function<void(QWidget* parent)> close_prompt;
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
    BusyRunner& busy_runner() { return *busy_runner_; }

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
    QSlider* slider_brightness = nullptr;
    QSlider* slider_contrast = nullptr;
    QSlider* slider_saturation = nullptr;
    QSlider* slider_sharpness = nullptr;
    QSlider* slider_temperature = nullptr;
    QPushButton* blur_button = nullptr;
    QLineEdit* resize_input = nullptr;
    QComboBox* preset_combo = nullptr;
    QComboBox* format_combo = nullptr;
    QComboBox* iconify_combo = nullptr;

    // Shell
    void apply_neon_theme();
    void flash_button(QPushButton* button);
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
    void reset_filters_to_default();
    // The edit operation and the failure guards (TabHost, which says what they do).
    bool apply_edit(const QString& operation, const QString& failure_heading,
                    const EditComputation& compute) override;
    bool apply_cancellable_edit(const QString& operation, const QString& failure_heading,
                                const CancellableComputation& compute) override;
    bool run_reporting_failure(const QString& operation, const QString& failure_heading,
                               const std::function<void()>& work) override;

    // Saving
    void save_edited_image();
    // Ctrl+Shift+S: the edited image under a name the user chooses, as PNG, JPEG or BMP by its
    // extension; never over the source picture, asking before it replaces another file.
    void save_edited_image_as();
    bool run_reporting_failure_offering_save_as(const QString& operation,
                                                const QString& failure_heading,
                                                const std::function<void()>& work) override;

    // The tabs' builders and handlers, forwarded to the tabs (tab_handlers.cpp).
    // "Image Filters"
    void build_filters_tab();
    void on_brightness_change(int value);
    void on_contrast_change(int value);
    void on_saturation_change(int value);
    void on_sharpness_change(int value);
    void on_temperature_change(int value);
    void apply_filters_preview();

    // "Image Enhancement"
    void build_enhancement_tab();
    void auto_enhance();
    void denoise_image();
    void auto_white_balance();
    void smart_sharpen();

    // "Background Editor"
    void build_background_tab();
    void remove_background();
    void replace_background();
    void change_background_color();
    void blur_background_dialog();
    void apply_blur_background(int radius);

    // "Resize Image" and "Social Media Presets"
    void build_resize_tab();
    void build_social_tab();
    void resize_manual();
    void apply_preset();

    // "Image Format Change" and "Iconify"
    void build_format_tab();
    void build_iconify_tab();
    void export_format();
    void generate_icon();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void init_ui();
    QWidget* build_header();
    QWidget* build_tools_panel();
    QWidget* build_preview_panel();
    void add_shortcuts();
    void fit_to_screen();
    // Carries out a close asked for during a run, once the run and any box it shows are done.
    void close_once_idle();

    // Shows "{failure_heading}:\n{error}" in a critical box titled "Error" when there is one.
    bool report_failure(const QString& failure_heading, const std::optional<QString>& error);
    // After the edited image is written to `path`: the document is clean and "Saved" shows it.
    void finish_save(const QString& path);
    // Writes the edited image to `path` in `format`; the ending of a successful Save As.
    void write_save_as(const QString& path, ExportFormat format);

    WindowServices services_;
    std::unique_ptr<BusyRunner> busy_runner_;
    bool close_when_idle_ = false;  // closing asked for during a run
    EditSession session_;           // runs its edits on busy_runner_, declared before it
    std::unique_ptr<FiltersTab> filters_tab_;
    std::unique_ptr<EnhancementTab> enhancement_tab_;
    std::unique_ptr<BackgroundTab> background_tab_;
    std::unique_ptr<ResizeTab> resize_tab_;
    std::unique_ptr<ExportTab> export_tab_;
    PreviewRowLayout* preview_row_ = nullptr;
    bool shown_once_ = false;
};

}  // namespace vexlora
