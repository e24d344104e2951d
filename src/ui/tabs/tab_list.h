#pragma once
// Every tool tab, in the window's order. A new tab is one line in tab_list.cpp.

#include <memory>
#include <vector>

#include "ui/tabs/tool_tab.h"

namespace vexlora {

using TabFactory = std::unique_ptr<ToolTab> (*)(TabHost& host);

const std::vector<TabFactory>& tab_factories();

}  // namespace vexlora
