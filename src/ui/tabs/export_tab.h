#pragma once
// The "Image Format Change" tab: the edited picture as a file beside the source, in the chosen
// format; the document is untouched.

#include "ui/tabs/tool_tab.h"

class QComboBox;

namespace vexlora {

class ExportTab : public ToolTab {
  public:
    using ToolTab::ToolTab;

    void build() override { build_format_tab(); }
    void build_format_tab();
    void export_format();

    // Empty until built.
    QComboBox* format_combo = nullptr;
};

}  // namespace vexlora
