#pragma once
// The "Resize Image" tab: the picture resized to a typed width and height.

#include "ui/tabs/tool_tab.h"

class QLineEdit;

namespace vexlora {

class ResizeTab : public ToolTab {
  public:
    using ToolTab::ToolTab;

    void build() override { build_resize_tab(); }
    void build_resize_tab();
    void resize_manual();

    // Empty until built.
    QLineEdit* resize_input = nullptr;
};

}  // namespace vexlora
