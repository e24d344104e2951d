#include "ui/tabs/tab_host.h"

namespace vexlora {

// Bound on the worker too, so that a value the computation refuses is reported like its
// other failures.
TabHost::CancellableComputation TabHost::bound_computation(const ToolDeclaration& tool,
                                                           const ParameterValues& values) const {
    const std::shared_ptr<ForegroundSegmenter> component = segmenter();  // the worker's own
    const ToolDeclaration* declared = &tool;  // declarations live as long as the program
    return [component, declared, values](const Picture& edited, Cancellation& cancel) {
        const ToolContext context{[component] { return component.get(); }, &cancel};
        return declared->compute(*declared, values)(edited, context);
    };
}

bool TabHost::apply_tool(const ToolDeclaration& tool, const ParameterValues& values) {
    return apply_cancellable_edit(tool.busy(), tool.failure(), bound_computation(tool, values),
                                  tool.changes);
}

bool TabHost::apply_straighten(const ToolDeclaration& tool, double degrees) {
    const CancellableComputation turn = bound_computation(tool, {degrees});
    return guard_edit(tool.failure(), [this, &tool, degrees, &turn] {
        return edit_session().apply_straighten(tool.busy(), degrees, turn);
    });
}

}  // namespace vexlora
