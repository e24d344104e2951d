#include "ui/tabs/tab_host.h"

namespace vexlora {

// Bound on the worker too, so that a value the computation refuses is reported like its
// other failures.
bool TabHost::apply_tool(const ToolDeclaration& tool, const ParameterValues& values) {
    const std::shared_ptr<ForegroundSegmenter> component = segmenter();  // the worker's own
    const ToolDeclaration* declared = &tool;  // declarations live as long as the program
    const int stored_orientation = document().stored_orientation();  // read on the GUI thread
    return apply_cancellable_edit(tool.busy(), tool.failure(),
                                  [component, declared, values, stored_orientation](
                                      const QImage& edited, Cancellation& cancel) {
                                      const ToolContext context{
                                          [component] { return component.get(); }, &cancel,
                                          stored_orientation};
                                      return declared->compute(*declared, values)(edited, context);
                                  });
}

}  // namespace vexlora
