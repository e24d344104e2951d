// Placeholder until this tool's tab lands: the tab strip skips it.
#include "app/main_window.h"

namespace vexlora {

void AdvancedVexlora::build_filters_tab() {}

}  // namespace vexlora
