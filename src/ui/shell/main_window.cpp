#include "ui/shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "tools/filters.h"
#include "ui/shell/assets.h"
#include "ui/shell/busy_runner.h"
#include "ui/shell/click_feedback.h"
#include "ui/shell/key_bindings.h"
#include "ui/shell/locked_previews.h"
#include "ui/shell/preview_row.h"
#include "ui/shell/preview_view.h"
#include "ui/shell/qt_prompts.h"
#include "ui/shell/theme.h"
#include "ui/tabs/tab_list.h"

namespace vexlora {
namespace {

constexpr int BUTTON_ICON_SIZE = 30;
constexpr int CLOSE_RETRY_MS = 50;

// A header picture scaled to fit its box, or an empty label when the file is missing or bad.
QLabel* header_picture(const char* asset, const QSize& box) {
    auto* label = new QLabel;
    const QString path = asset_path(asset);
    const QPixmap picture = path.isEmpty() ? QPixmap() : QPixmap(path);
    if (!picture.isNull()) {
        label->setPixmap(picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return label;
}

}  // namespace

AdvancedVexlora::AdvancedVexlora(WindowServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      busy_runner_(std::make_unique<BusyRunner>(this)),
      session_(*busy_runner_, std::make_unique<filters::ToneRenderer>()) {
    connect(busy_runner_.get(), &BusyRunner::finished, this, [this] {
        if (close_when_idle_) {
            QTimer::singleShot(0, this, &AdvancedVexlora::close_once_idle);
        }
    });
    if (!services_.prompts) {
        services_.prompts = std::make_shared<QtPrompts>();
    }
    setAttribute(Qt::WA_QuitOnClose, true);
    init_ui();
    connect(&session_, &EditSession::originalChanged, this,
            &AdvancedVexlora::update_original_preview);
    connect(&session_, &EditSession::editedChanged, this, &AdvancedVexlora::update_edited_preview);
    // A mode works on the picture it started on: any other picture ends it.
    connect(&session_, &EditSession::editedChanged, this, &AdvancedVexlora::cancel_preview_mode);
    connect(tabs, &QTabWidget::currentChanged, this, &AdvancedVexlora::cancel_preview_mode);
    connect(&session_, &EditSession::buttonStatesChanged, this,
            &AdvancedVexlora::update_buttons_state);
    // Queued: the previews are redrawn once the layout has placed the boxes, not inside it.
    connect(
        preview_row_, &PreviewRowLayout::boxSizeChanged, this,
        [this] {
            update_original_preview();
            update_edited_preview();
        },
        Qt::QueuedConnection);
}

AdvancedVexlora::~AdvancedVexlora() = default;

PreviewBox* AdvancedVexlora::edited_preview() {
    return qobject_cast<PreviewBox*>(preview_edited_label);
}

void AdvancedVexlora::cancel_preview_mode() {
    if (PreviewBox* box = edited_preview()) {
        box->modes().cancel();
    }
}

void AdvancedVexlora::init_ui() {
    setWindowTitle(QStringLiteral("Vexlora"));
    setWindowIcon(window_icon());
    apply_neon_theme();

    auto* central = new QWidget(this);
    auto* main_layout = new QVBoxLayout(central);
    main_layout->setContentsMargins(8, 8, 8, 8);
    main_layout->setSpacing(6);
    main_layout->addWidget(build_header());
    main_layout->addWidget(build_tools_panel(), 3);
    main_layout->addWidget(build_preview_panel(), 8);
    setCentralWidget(central);
    fit_to_screen();

    setAcceptDrops(true);
    add_shortcuts();
    update_buttons_state();
}

QWidget* AdvancedVexlora::build_header() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(header_picture(VEXLORA_ICON_PATH, QSize(80, 80)));
    row->addStretch();
    row->addWidget(header_picture(LOGO_PATH, QSize(200, 90)));
    return header;
}

QWidget* AdvancedVexlora::build_tools_panel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    panel->setMaximumHeight(300);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* browse_row = new QHBoxLayout;
    browse_row->setSpacing(4);
    auto* input_label = new QLabel(QStringLiteral("Input Image:"));
    input_label->setFont(label_font(10));
    input_line = new QLineEdit;
    input_line->setReadOnly(true);
    browse_button =
        make_button(QStringLiteral("Browse Image"), ICON_BROWSE, [this] { browse_input(); });
    browse_row->addWidget(input_label);
    browse_row->addWidget(input_line);
    browse_row->addWidget(browse_button);
    layout->addLayout(browse_row);

    tabs = new QTabWidget;
    tabs->setMaximumHeight(220);
    tabs->setTabPosition(QTabWidget::North);
    tabs->tabBar()->setFixedHeight(32);
    // On a narrow screen the tab bar scrolls instead of widening the window (some styles default
    // to no scroll buttons).
    tabs->setUsesScrollButtons(true);
    tabs->setIconSize(QSize(BUTTON_ICON_SIZE, BUTTON_ICON_SIZE));
    layout->addWidget(tabs);

    build_tool_tabs();
    return panel;
}

void AdvancedVexlora::build_tool_tabs() {
    for (const TabFactory make_tab : tab_factories()) {
        tool_tabs_.push_back(make_tab(*this));
        tool_tabs_.back()->build();
    }
}

QWidget* AdvancedVexlora::build_preview_panel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* titles = new QHBoxLayout;
    auto* original_title = new QLabel(QStringLiteral("Original"));
    auto* edited_title = new QLabel(QStringLiteral("Edited"));
    original_title->setFont(label_font(10));
    edited_title->setFont(label_font(10));
    titles->addWidget(original_title);
    titles->addStretch();
    titles->addWidget(edited_title);
    layout->addLayout(titles);

    auto* original_box = new PreviewBox(QStringLiteral("No image"));
    auto* edited_box = new PreviewBox(QStringLiteral("No edits"));
    preview_original_label = original_box;
    preview_edited_label = edited_box;
    preview_row_ = new PreviewRowLayout(preview_original_label, preview_edited_label);
    locked_previews_ = new LockedPreviews(original_box, edited_box, this);  // the window's child
    connect(&edited_box->modes(), &PreviewModes::wholePictureNeeded, locked_previews_,
            &LockedPreviews::fit);
    edited_box->modes().take_keys_of(this);
    layout->addLayout(preview_row_);

    auto* buttons = new QHBoxLayout;
    undo_button =
        make_button(QStringLiteral("Undo Last Change"), ICON_UNDO, [this] { undo_last_change(); });
    clear_button =
        make_button(QStringLiteral("Remove Image"), ICON_CLEAR_CANVAS, [this] { clear_image(); });
    reset_button =
        make_button(QStringLiteral("Reset Edits"), ICON_RESET_EDIT, [this] { reset_edits(); });
    save_button = make_button(QStringLiteral("Save Edited Image"), ICON_SAVE,
                              [this] { save_edited_image(); });
    for (QPushButton* button : {undo_button, clear_button, reset_button, save_button}) {
        button->setEnabled(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    return panel;
}

// The full 1250 × 800 window with 600 × 400 boxes wherever the screen's available area holds it;
// elsewhere the window takes the available area and the boxes shrink with it, so that no control
// falls off the screen (a 1280 × 720 laptop screen at 150 %).
void AdvancedVexlora::fit_to_screen() {
    const QScreen* display = screen();
    if (!display) {
        return;
    }
    // Qt scales coordinates about the screen's corner, so the placement is worked out from it.
    const QPoint corner = display->geometry().topLeft();
    const QRect available = display->availableGeometry().translated(-corner);
    const QMargins frame = frame_margins();
    fitted_frame_ = frame;
    const QRect room = window_within(available, frame, display->devicePixelRatio());
    const bool full = holds_full_window(room.size());
    preview_row_->set_full_size(full);
    if (full) {
        resize(FULL_WINDOW_SIZE);
        return;
    }
    setGeometry(room.translated(corner));
}

QMargins AdvancedVexlora::frame_margins() const {
    if (services_.frame_margins) {
        return services_.frame_margins(*this);
    }
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

// A window manager frames the window only after it is shown (X11 reparents it, and no move or
// resize need follow; the first paint or the activation does): once the frame is known, or
// changes, the window is fitted again, so that the frame lies on the screen too.
bool AdvancedVexlora::event(QEvent* event) {
    const QEvent::Type type = event->type();
    const bool may_be_framed = type == QEvent::Paint || type == QEvent::WindowActivate ||
                               type == QEvent::Move || type == QEvent::Resize;
    if (shown_once_ && may_be_framed && frame_margins() != fitted_frame_) {
        QTimer::singleShot(0, this, [this] {
            if (frame_margins() != fitted_frame_) {
                fit_to_screen();
            }
        });
    }
    return QMainWindow::event(event);
}

void AdvancedVexlora::showEvent(QShowEvent* event) {
    // The frame's size is known once the window exists on the screen.
    if (!shown_once_) {
        shown_once_ = true;
        fit_to_screen();
    }
    QMainWindow::showEvent(event);
}

void AdvancedVexlora::add_shortcuts() {
    const auto bind = [this](KeyAction action, QPushButton* button) {
        for (const QKeySequence& keys : keys_of(action)) {
            auto* shortcut = new QShortcut(keys, this);
            // click() does nothing on a disabled button, and otherwise runs flash and action.
            connect(shortcut, &QShortcut::activated, button, [button] { button->click(); });
        }
    };
    bind(KeyAction::Browse, browse_button);
    bind(KeyAction::Undo, undo_button);
    bind(KeyAction::Save, save_button);
    // Redo and Save As have no button of their own: the bottom row stays as it is.
    add_key_shortcuts(this, KeyAction::Redo, [this] { redo_last_change(); });
    add_clipboard_shortcuts();
    // Like the shortcuts of disabled buttons, Save As without a picture does nothing.
    add_key_shortcuts(this, KeyAction::SaveAs, [this] {
        if (document().is_loaded()) {
            save_edited_image_as();
        }
    });
}

void AdvancedVexlora::apply_neon_theme() {
    setStyleSheet(neon_theme_style_sheet());
}

QPushButton* AdvancedVexlora::make_button(const QString& text, const char* asset,
                                          const std::function<void()>& action) {
    auto* button = new QPushButton(text);
    const QString path = asset_path(asset);
    if (!path.isEmpty()) {
        button->setIcon(QIcon(path));
        button->setIconSize(QSize(BUTTON_ICON_SIZE, BUTTON_ICON_SIZE));
    }
    connect(button, &QPushButton::clicked, this, [this, button, action] {
        flash_button(button);
        action();
    });
    return button;
}

QVBoxLayout* AdvancedVexlora::make_tab_page(QWidget*& page, const QString& title, int spacing) {
    page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(spacing);
    auto* title_label = new QLabel(title);
    title_label->setFont(label_font(11));
    layout->addWidget(title_label);
    return layout;
}

void AdvancedVexlora::add_tab(QWidget* page, const char* asset, const QString& title) {
    // A title is shown as written: "&" would otherwise mark the next letter as a shortcut.
    tabs->addTab(page, asset_icon(asset), QString(title).replace(u'&', QStringLiteral("&&")));
}

void AdvancedVexlora::finish_row_tab(QWidget* page, QVBoxLayout* layout, QHBoxLayout* row,
                                     const char* asset, const QString& title) {
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    add_tab(page, asset, title);
}

void AdvancedVexlora::close_once_idle() {
    // The run's own box (the save's "Saved", a failure) comes first: while it or any other
    // modal dialog is up, look again shortly.
    if (busy_runner_->is_busy() || QApplication::activeModalWidget()) {
        QTimer::singleShot(CLOSE_RETRY_MS, this, &AdvancedVexlora::close_once_idle);
        return;
    }
    close_when_idle_ = false;
    close();
}

void AdvancedVexlora::closeEvent(QCloseEvent* event) {
    if (busy_runner_->is_busy()) {
        // The computation's result (or the file being saved) must land before the window goes;
        // a cancellable run is stopped, and the window closes once the run and its box are done.
        busy_runner_->cancel();
        close_when_idle_ = true;
        event->ignore();
        return;
    }
    if (services_.close_prompt) {
        services_.close_prompt(this);
    }
    QMainWindow::closeEvent(event);
}

}  // namespace vexlora
