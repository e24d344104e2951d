#pragma once
// Every message box, file dialog, colour dialog and custom modal dialog goes through this seam:
// the program uses the real Qt dialogs (ui/shell/qt_prompts.h), tests substitute a fake that
// records and answers. Only the widget layer asks anything, so the seam lives there; the window,
// the tabs and the rating dialog include this, not the window's header.

#include <QColor>
#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace vexlora {

class Prompts {
  public:
    virtual ~Prompts() = default;

    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;

    // An empty string when the user cancels. The dialog starts on the entry `selected_filter`
    // of `filter`.
    virtual QString open_file(QWidget* parent, const QString& caption, const QString& directory,
                              const QString& filter, const QString& selected_filter) = 0;
    // The path to save under, or an empty string when the user cancels. The dialog starts at
    // `proposed_path` (a folder and a file name) and asks nothing about replacing a file: the
    // caller asks that through confirm(), so every question is seen here.
    virtual QString save_file(QWidget* parent, const QString& caption, const QString& proposed_path,
                              const QString& filter) = 0;
    // A question answered "Yes" (true) or "No"; "No" is the default.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;
    // A critical box that offers the button `action` besides "OK"; true when the user picks it.
    virtual bool critical_with_action(QWidget* parent, const QString& title, const QString& text,
                                      const QString& action) = 0;
    // Nothing when the user cancels. Qt's default initial colour, no alpha choice.
    virtual std::optional<QColor> choose_color(QWidget* parent) = 0;
    // Runs a modal dialog until it closes; returns QDialog's result code.
    virtual int run_dialog(QDialog& dialog) = 0;
};

}  // namespace vexlora
