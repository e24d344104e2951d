#pragma once
// The page that the preset, format and icon-size tabs share: a choice and the tool's button in
// one row.

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;

namespace vexlora {

class TabHost;
struct ToolDeclaration;

// Builds the page headed `heading`: a combo box offering `items` (the first one chosen) and the
// tool's button running `action`, then adds it under the tool's icon and `title`. Returns the
// combo box, which the page owns.
QComboBox* build_choice_tab(TabHost& host, const QString& heading, const QStringList& items,
                            const ToolDeclaration& tool, const std::function<void()>& action,
                            const QString& title);

}  // namespace vexlora
