#pragma once
// The "Resize Image" and "Social Media Presets" tabs and their actions.

class QComboBox;
class QLineEdit;

namespace vexlora {

class TabHost;

class ResizeTab {
  public:
    explicit ResizeTab(TabHost& host) : host_(host) {}

    void build_resize_tab();
    void build_social_tab();
    void resize_manual();
    void apply_preset();

    // Empty until built.
    QLineEdit* resize_input = nullptr;
    QComboBox* preset_combo = nullptr;

  private:
    TabHost& host_;
};

}  // namespace vexlora
