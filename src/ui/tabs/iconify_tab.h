#pragma once
// The "Iconify" tab: the edited picture as an icon file of the chosen size beside the source;
// the document is untouched.

#include "ui/tabs/tool_tab.h"

class QComboBox;

namespace vexlora {

class IconifyTab : public ToolTab {
  public:
    using ToolTab::ToolTab;

    void build() override { build_iconify_tab(); }
    void build_iconify_tab();
    void generate_icon();

    // Empty until built.
    QComboBox* iconify_combo = nullptr;
};

}  // namespace vexlora
