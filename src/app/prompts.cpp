/*
 * Implements the prompts interface with Qt's modal dialogs. Each method opens the matching dialog
 * and hands back its result unchanged, except choose_color, which turns a cancelled dialog into an
 * empty optional.
 */
#include "app/prompts.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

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
                             const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

std::optional<QColor> QtPrompts::choose_color(QWidget* parent) {
    // The dialog starts on white. A cancelled dialog returns an invalid colour, which is reported
    // as nullopt so callers can tell a cancel from a choice.
    const QColor color = QColorDialog::getColor(Qt::white, parent);
    if (!color.isValid()) {
        return std::nullopt;
    }
    return color;
}

int QtPrompts::run_dialog(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace vexlora
