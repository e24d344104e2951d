/*
 * Builds a one-row page: a non-editable combo box with its first item chosen, followed by the
 * tool's button. The page is finished under the tool's asset and the given title. With an empty
 * item list, the combo box has no current item.
 */
#include "ui/tabs/choice_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/tabs/tab_host.h"

namespace vexlora {

QComboBox* build_choice_tab(TabHost& host, const QString& heading, const QStringList& items,
                            const ToolDeclaration& tool, const std::function<void()>& action,
                            const QString& title) {
    QWidget* page = nullptr;
    QVBoxLayout* layout = host.make_tab_page(page, heading, 8);
    auto* row = new QHBoxLayout;
    auto* combo = new QComboBox;
    combo->addItems(items);
    combo->setEditable(false);
    combo->setCurrentIndex(0);
    row->addWidget(combo);
    row->addWidget(host.make_tool_button(tool, action));
    host.finish_row_tab(page, layout, row, tool.asset, title);
    return combo;
}

}  // namespace vexlora
