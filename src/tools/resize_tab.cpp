// Placeholder until the resize tools land: the tab strip skips them.
#include "app/main_window.h"

namespace vexlora {

void AdvancedVexlora::build_resize_tab() {}
void AdvancedVexlora::build_social_tab() {}

}  // namespace vexlora
