#pragma once
// A tool's batch step, derived from its declaration: the value read and checked against the
// declared parameters (a UsageError names the step), then the tool's own computation.

#include "batch/registry.h"
#include "tools/tool_declaration.h"

namespace vexlora::batch {

StepDefinition step_of(const ToolDeclaration& tool);

}  // namespace vexlora::batch
