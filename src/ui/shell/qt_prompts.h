/*
 * Declares the production side of the Prompts interface, the one the program builds while tests
 * substitute their own fake. Every method is a thin override over a modal Qt dialog, and the class
 * holds no state. Its definitions live in qt_prompts.cpp.
 */
#pragma once
// The real dialogs behind the prompt seam.

#include "ui/shell/prompts.h"

namespace vexlora {

// The real dialogs.
class QtPrompts final : public Prompts {
  public:
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    // Only the chosen path comes back; the filter picked in the dialog is not returned to the
    // caller.
    QString open_file(QWidget* parent, const QString& caption, const QString& directory,
                      const QString& filter, const QString& selected_filter) override;
    QString save_file(QWidget* parent, const QString& caption, const QString& proposed_path,
                      const QString& filter) override;
    bool confirm(QWidget* parent, const QString& title, const QString& text) override;
    bool critical_with_action(QWidget* parent, const QString& title, const QString& text,
                              const QString& action) override;
    std::optional<QColor> choose_color(QWidget* parent) override;
    int run_dialog(QDialog& dialog) override;
};

}  // namespace vexlora
