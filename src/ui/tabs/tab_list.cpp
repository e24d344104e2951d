/*
 * Lists one factory for each tool tab, in the window's tab order. Each factory builds its tab on
 * the given host, and the window calls the factories in turn.
 */
#include "ui/tabs/tab_list.h"

#include "ui/tabs/background_tab.h"
#include "ui/tabs/crop_rotate_tab.h"
#include "ui/tabs/enhancement_tab.h"
#include "ui/tabs/export_tab.h"
#include "ui/tabs/filters_tab.h"
#include "ui/tabs/iconify_tab.h"
#include "ui/tabs/resize_tab.h"
#include "ui/tabs/social_tab.h"

namespace vexlora {
namespace {

template <class Tab>
std::unique_ptr<ToolTab> make(TabHost& host) {
    return std::make_unique<Tab>(host);
}

}  // namespace

const std::vector<TabFactory>& tab_factories() {
    // A function-local static, built on the first call and shared after that; the order of this
    // list is the order of the tabs.
    static const std::vector<TabFactory> tabs = {
        &make<FiltersTab>, &make<EnhancementTab>, &make<BackgroundTab>, &make<ResizeTab>,
        &make<SocialTab>,  &make<ExportTab>,      &make<IconifyTab>,    &make<CropRotateTab>,
    };
    return tabs;
}

}  // namespace vexlora
