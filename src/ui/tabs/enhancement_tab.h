#pragma once
// The "Image Enhancement" tab: four one-click corrections, each a complete edit operation.

#include "ui/tabs/tool_tab.h"

namespace vexlora {

class EnhancementTab : public ToolTab {
  public:
    using ToolTab::ToolTab;

    void build() override { build_enhancement_tab(); }
    void build_enhancement_tab();
    void auto_enhance();
    void denoise_image();
    void auto_white_balance();
    void smart_sharpen();
};

}  // namespace vexlora
