#pragma once
// "Subject on Canvas…": the small dialog that gathers the canvas layout (size, the subject's
// share, the background, the shadow), and the edit it starts.

#include <QColor>
#include <QDialog>

#include "tools/tool_declaration.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vexlora {

class Prompts;
class TabHost;

class SubjectCanvasDialog : public QDialog {
  public:
    SubjectCanvasDialog(Prompts& prompts, QWidget* parent);

    // The layout chosen; throws DimensionsError when the typed size cannot be read or is beyond
    // canvas_size_within_limit.
    CanvasLayout layout() const;

    QComboBox* size_choice = nullptr;  // the offered sizes, then TYPED_SIZE_ITEM
    QLineEdit* typed_size = nullptr;   // W x H, used with TYPED_SIZE_ITEM
    QSpinBox* fill_percent = nullptr;
    QPushButton* colour_button = nullptr;  // asks for the background colour
    QCheckBox* transparent_background = nullptr;
    QCheckBox* shadow = nullptr;
    QColor background_colour{255, 255, 255};

    static const char* const TYPED_SIZE_ITEM;

  private:
    void choose_colour();
    void show_colour();

    Prompts& prompts_;
};

// The button's handler: the dialog through the prompts, then the edit; a typed size that cannot
// be read is reported and nothing changes.
void subject_on_canvas_dialog(TabHost& host);

}  // namespace vexlora
