#pragma once
// The "Social Media Presets" tab: the picture resized to a chosen platform's size.

#include "ui/tabs/tool_tab.h"

class QComboBox;

namespace vexlora {

class SocialTab : public ToolTab {
  public:
    using ToolTab::ToolTab;

    void build() override { build_social_tab(); }
    void build_social_tab();
    void apply_preset();

    // Empty until built.
    QComboBox* preset_combo = nullptr;
};

}  // namespace vexlora
