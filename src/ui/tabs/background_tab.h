#pragma once
// The "Background Editor" tab: remove, replace, recolour or blur the background of the edited
// image. Every action is one edit operation whose cut-out runs on the busy runner's worker.

class QPushButton;

namespace vexlora {

class TabHost;

class BackgroundTab {
  public:
    explicit BackgroundTab(TabHost& host) : host_(host) {}

    void build();
    void remove_background();
    void replace_background();
    void change_background_color();
    void blur_background_dialog();
    void apply_blur_background(int radius);

    // Empty until built.
    QPushButton* blur_button = nullptr;

  private:
    TabHost& host_;
};

}  // namespace vexlora
