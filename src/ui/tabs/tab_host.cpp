#include "ui/tabs/tab_host.h"

namespace vexlora {

// Bound on the worker too, so that a value the computation refuses is reported like its
// other failures.
bool TabHost::apply_tool(const ToolDeclaration& tool, const ParameterValues& values) {
    const std::shared_ptr<ForegroundSegmenter> component = segmenter();  // the worker's own
    const ToolDeclaration* declared = &tool;  // declarations live as long as the program
    return apply_cancellable_edit(
        tool.busy(), tool.failure(),
        [component, declared, values](const Picture& edited, Cancellation& cancel) {
            const ToolContext context{[component] { return component.get(); }, &cancel};
            return declared->compute(*declared, values)(edited, context);
        },
        tool.changes);
}

}  // namespace vexlora
