#include "ui/tabs/tab_host.h"

#include "core/cancellation.h"
#include "segmentation/segmenter.h"

namespace vexlora {

bool TabHost::apply_tool(const ToolDeclaration& tool, const ParameterValues& values) {
    const std::shared_ptr<ForegroundSegmenter> component = segmenter();  // the worker's own
    const ToolRun run = tool.compute(tool, values);
    return apply_cancellable_edit(
        tool.busy(), tool.failure(), [component, run](const QImage& edited, Cancellation& cancel) {
            return run(edited, ToolContext{[component] { return component.get(); }, &cancel});
        });
}

}  // namespace vexlora
