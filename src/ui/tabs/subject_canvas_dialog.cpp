/*
 * Gathers the options for placing the subject on a new canvas in a modal form: a size from the
 * offered list or typed by hand, the subject's share in percent, a background colour or
 * transparency, and a shadow. layout() turns the widgets' state into a CanvasLayout.
 * subject_on_canvas_dialog runs the dialog through the prompts, reads that layout and hands it to
 * the host's edit. A typed size that is unreadable or too large is reported there as a warning,
 * and nothing changes.
 */
#include "ui/tabs/subject_canvas_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

#include "tools/parameter_values.h"
#include "tools/subject_canvas.h"
#include "ui/shell/prompts.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {
namespace {

// The dark theme leaves a check box's square and a disabled field as dark as the page: the
// square gets a light border and a filled state, and a field that takes no typing looks so.
constexpr const char* DIALOG_STYLE =
    "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #A0A0B8;"
    " border-radius: 3px; background-color: #1E1E2A; }"
    "QCheckBox::indicator:hover { border-color: #0A8CFF; }"
    "QCheckBox::indicator:checked { background-color: #0A8CFF; border-color: #CFE6FF; }"
    "QCheckBox::indicator:disabled { border-color: #55556A; }"
    "QLineEdit:disabled { background-color: #2A2A38; border-color: #2D2D3A; color: #777788; }";
constexpr int SWATCH_SIDE = 16;

// A small square icon of the colour with a light one-pixel border, so a dark colour still shows
// against the dark button.
QIcon colour_swatch(const QColor& colour) {
    QPixmap swatch(SWATCH_SIDE, SWATCH_SIDE);
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(QColor(0xA0, 0xA0, 0xB8));
    // The adjustment keeps the outline inside the pixmap: an unadjusted 16-pixel rectangle would
    // draw its right and bottom edges at pixel 16, outside the swatch.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return QIcon(swatch);
}

}  // namespace

// Matched against the combo's current text, so it must differ from the text of every offered size.
const char* const SubjectCanvasDialog::TYPED_SIZE_ITEM = "Width × Height";

SubjectCanvasDialog::SubjectCanvasDialog(Prompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
    setWindowTitle(SUBJECT_CANVAS.text());
    setModal(true);
    setStyleSheet(QString::fromLatin1(DIALOG_STYLE));
    auto* form = new QFormLayout(this);

    size_choice = new QComboBox;
    size_choice->addItems(canvas_size_items());
    // The typed-size item goes last, after every offered size.
    size_choice->addItem(QString::fromUtf8(TYPED_SIZE_ITEM));
    typed_size = new QLineEdit;
    typed_size->setPlaceholderText(QStringLiteral("e.g. 1600x1200"));
    // The field starts disabled; the connection below enables it only while the typed-size item is
    // the current one.
    typed_size->setEnabled(false);
    connect(size_choice, &QComboBox::currentTextChanged, this, [this](const QString& item) {
        typed_size->setEnabled(item == QString::fromUtf8(TYPED_SIZE_ITEM));
    });
    form->addRow(QStringLiteral("Canvas size:"), size_choice);
    form->addRow(QString(), typed_size);

    // The first declared parameter supplies the share's bounds and default. The spin box shows the
    // fraction as a percentage: a range of 0.1 to 1.0 with default 0.8 becomes 10 to 100 with 80.
    const ParameterDeclaration& share = SUBJECT_CANVAS.parameters[0];
    fill_percent = new QSpinBox;
    fill_percent->setRange(int(share.minimum * 100), int(share.maximum * 100));
    fill_percent->setValue(int(std::lround(share.default_value * 100)));
    fill_percent->setSuffix(QStringLiteral(" %"));
    form->addRow(QStringLiteral("Subject fills:"), fill_percent);

    colour_button = new QPushButton;
    connect(colour_button, &QPushButton::clicked, this, [this] { choose_colour(); });
    transparent_background = new QCheckBox(QStringLiteral("Transparent"));
    // Checking "Transparent" disables the colour button. The chosen colour is kept, but layout()
    // ignores it while the box is checked.
    connect(transparent_background, &QCheckBox::toggled, colour_button, &QWidget::setDisabled);
    form->addRow(QStringLiteral("Background:"), colour_button);
    form->addRow(QString(), transparent_background);
    // Before any choice, the button shows the initial white.
    show_colour();

    shadow = new QCheckBox(QStringLiteral("Soft shadow under the subject"));
    form->addRow(QString(), shadow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

CanvasLayout SubjectCanvasDialog::layout() const {
    CanvasLayout chosen;
    // An item that canvas_size_of recognises gives its own size; any other item, the typed-size
    // one included, is read from the field.
    if (const std::optional<QSize> offered = canvas_size_of(size_choice->currentText())) {
        chosen.size = Dimensions{offered->width(), offered->height()};
    } else {
        chosen.size = read_size(typed_size->text());
    }
    // Called for its check: a size beyond the limit throws DimensionsError, just as an unreadable
    // typed size does.
    canvas_size_within_limit(chosen.size);
    // Turns the percentage back into a fraction: 80 gives 0.8.
    chosen.fill = fill_percent->value() / 100.0;
    // An empty colour stands for a transparent background.
    chosen.background = transparent_background->isChecked()
                            ? std::nullopt
                            : std::optional<QColor>(background_colour);
    chosen.shadow = shadow->isChecked();
    return chosen;
}

void SubjectCanvasDialog::choose_colour() {
    const std::optional<QColor> colour = prompts_.choose_color(this);
    // A cancelled or invalid choice keeps the previous colour.
    if (colour && colour->isValid()) {
        background_colour = *colour;
        show_colour();
    }
}

void SubjectCanvasDialog::show_colour() {
    // Upper-case hex, so white shows as "#FFFFFF".
    colour_button->setText(background_colour.name(QColor::HexRgb).toUpper());
    colour_button->setIcon(colour_swatch(background_colour));
}

void subject_on_canvas_dialog(TabHost& host) {
    if (!host.ensure_image_loaded()) {
        return;
    }
    SubjectCanvasDialog dialog(host.prompts(), host.dialog_parent());
    // If the dialog is closed or cancelled, nothing is read and nothing changes.
    if (host.prompts().run_dialog(dialog) != QDialog::Accepted) {
        return;
    }
    CanvasLayout layout;
    try {
        // The layout is read after the dialog has closed, so a bad typed size comes back as a
        // warning and the dialog does not stay open.
        layout = dialog.layout();
    } catch (const DimensionsError& error) {
        host.prompts().warning(host.dialog_parent(), QStringLiteral("Invalid"),
                               QString::fromUtf8(error.what()));
        return;
    }
    host.apply_tool(SUBJECT_CANVAS, {layout});
}

}  // namespace vexlora
