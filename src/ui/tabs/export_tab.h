#pragma once
// The "Image Format Change" and "Iconify" tabs: files beside the source, document untouched.

class QComboBox;

namespace vexlora {

class TabHost;

class ExportTab {
  public:
    explicit ExportTab(TabHost& host) : host_(host) {}

    void build_format_tab();
    void build_iconify_tab();
    void export_format();
    void generate_icon();

    // Empty until built.
    QComboBox* format_combo = nullptr;
    QComboBox* iconify_combo = nullptr;

  private:
    TabHost& host_;
};

}  // namespace vexlora
