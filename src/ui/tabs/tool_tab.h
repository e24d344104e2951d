#pragma once
// One tab of the window's tool strip, as the window knows it. Each tab is a class of its own that
// builds its page through its TabHost and owns its widgets and handlers; the window builds the
// tabs in the order of tab_list.cpp and names none of them.

namespace vexlora {

class TabHost;

class ToolTab {
  public:
    explicit ToolTab(TabHost& host) : host_(host) {}
    virtual ~ToolTab() = default;
    ToolTab(const ToolTab&) = delete;
    ToolTab& operator=(const ToolTab&) = delete;

    // Makes the page and adds it, with its icon and title, to the host's tabs.
    virtual void build() = 0;

  protected:
    TabHost& host_;
};

}  // namespace vexlora
