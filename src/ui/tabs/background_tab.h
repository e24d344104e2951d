#pragma once
// The "Background Editor" tab: remove, replace, recolour or blur the background of the edited
// image. Every action is one edit operation whose cut-out runs on the busy runner's worker.

#include "ui/tabs/subject_selection.h"
#include "ui/tabs/tool_tab.h"

class QPushButton;

namespace vexlora {

class TouchUpControls;

class BackgroundTab : public ToolTab {
  public:
    using ToolTab::ToolTab;

    void build() override { build_background_tab(); }
    void build_background_tab();
    void remove_background();
    void replace_background();
    void change_background_color();
    void blur_background_dialog();
    void apply_blur_background(int radius);

    // Empty until built.
    QPushButton* blur_button = nullptr;
    TouchUpControls* touch_up = nullptr;
    SubjectSelection subject_selection{host_};
};

}  // namespace vexlora
