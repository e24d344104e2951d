// Placeholder until export and icons land: the tab strip skips them.
#include "app/main_window.h"

namespace vexlora {

void AdvancedVexlora::build_format_tab() {}
void AdvancedVexlora::build_iconify_tab() {}

}  // namespace vexlora
