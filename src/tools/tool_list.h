#pragma once
// Every tool's declaration, in the window's order: what the batch registry, --help, the man page
// and the tests go through. A new tool is added here.

#include <vector>

#include "tools/tool_declaration.h"

namespace vexlora {

const std::vector<const ToolDeclaration*>& tool_declarations();

}  // namespace vexlora
