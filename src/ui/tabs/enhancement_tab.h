#pragma once
// The "Image Enhancement" tab: four one-click corrections, each a complete edit operation.

namespace vexlora {

class TabHost;

class EnhancementTab {
  public:
    explicit EnhancementTab(TabHost& host) : host_(host) {}

    void build();
    void auto_enhance();
    void denoise_image();
    void auto_white_balance();
    void smart_sharpen();

  private:
    TabHost& host_;
};

}  // namespace vexlora
