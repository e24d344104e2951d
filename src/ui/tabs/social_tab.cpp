/*
 * Builds the preset page as a choice tab, a combo of platform sizes beside a button. On click it
 * resizes the loaded picture to the chosen preset through the host's edit, passing the item text
 * itself as the tool's value.
 */
#include "ui/tabs/social_tab.h"

#include <QComboBox>

#include "tools/resize.h"
#include "ui/shell/prompts.h"
#include "ui/tabs/choice_tab.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {

void SocialTab::build_social_tab() {
    preset_combo = build_choice_tab(
        host_, QStringLiteral("Export Presets (Social Media)"), preset_items(), PRESET_RESIZE,
        [this] { apply_preset(); }, QStringLiteral("Social Media Presets"));
}

void SocialTab::apply_preset() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    const QString item = preset_combo->currentText();
    const std::optional<QSize> size = preset_size(item);
    // The placeholder item and any text with no known size both count as no choice.
    if (item == QLatin1String(SELECT_PRESET_ITEM) || !size) {
        host_.prompts().warning(host_.dialog_parent(), QStringLiteral("Missing"),
                                QStringLiteral("Please select a preset."));
        return;
    }
    host_.apply_tool(PRESET_RESIZE, {item});
}

}  // namespace vexlora
