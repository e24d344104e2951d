/*
 * Implements the prompt seam with Qt's stock dialogs, each call modal and returning only once the
 * user answers. The three plain message boxes pass straight through to QMessageBox. The file
 * dialogs and the question box narrow Qt's results to what the seam promises: an empty path on
 * cancel, and a bool for a yes-or-no answer. The critical box with an extra button and the colour
 * dialog are built here because no single Qt call returns what the seam needs.
 */
#include "ui/shell/qt_prompts.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vexlora {

void QtPrompts::warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

void QtPrompts::critical(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

void QtPrompts::information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

QString QtPrompts::open_file(QWidget* parent, const QString& caption, const QString& directory,
                             const QString& filter, const QString& selected_filter) {
    QString selected = selected_filter;  // in: where the dialog starts; out: the user's choice
    // The filter the user ends on is written into `selected` and dropped; only the path is
    // returned, empty on cancel.
    return QFileDialog::getOpenFileName(parent, caption, directory, filter, &selected);
}

QString QtPrompts::save_file(QWidget* parent, const QString& caption, const QString& proposed_path,
                             const QString& filter) {
    // The replace question is the caller's, through confirm().
    return QFileDialog::getSaveFileName(parent, caption, proposed_path, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool QtPrompts::confirm(QWidget* parent, const QString& title, const QString& text) {
    // Only an explicit Yes gives true; No and any other way of leaving the box give false.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool QtPrompts::critical_with_action(QWidget* parent, const QString& title, const QString& text,
                                     const QString& action) {
    // Ok is both the default and the escape button, so Enter, Escape and closing the box all leave
    // clickedButton() different from the action button and give false.
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    QPushButton* action_button = box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == action_button;
}

std::optional<QColor> QtPrompts::choose_color(QWidget* parent) {
    // The dialog opens on white; cancelling returns an invalid colour, which becomes nullopt here.
    const QColor color = QColorDialog::getColor(Qt::white, parent);
    if (!color.isValid()) {
        return std::nullopt;
    }
    return color;
}

int QtPrompts::run_dialog(QDialog& dialog) {
    // Gives back whatever exec() returns: Accepted or Rejected, or the code the dialog passes to
    // done().
    return dialog.exec();
}

}  // namespace vexlora
