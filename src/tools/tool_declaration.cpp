/*
 * Holds the out-of-line members of the tool declarations: the context's checked access to the
 * segmentation component, the comma-joined parameter syntax used in --help, and a one-click tool's
 * help text.
 */
#include "tools/tool_declaration.h"

#include <stdexcept>

namespace vexlora {

ForegroundSegmenter& ToolContext::segmentation() const {
    // segmenter may be an empty std::function, so it is tested before being called. An empty
    // function and a null result both end in the same runtime_error.
    ForegroundSegmenter* component = segmenter ? segmenter() : nullptr;
    if (component == nullptr) {
        throw std::runtime_error("No segmentation component is available.");
    }
    return *component;
}

QString ToolDeclaration::value_syntax() const {
    QStringList syntaxes;
    for (const ParameterDeclaration& parameter : parameters) {
        syntaxes << QString::fromLatin1(parameter.syntax);
    }
    // Joined in declaration order. A tool with no parameters gives an empty string.
    return syntaxes.join(u',');
}

QString button_help(const ToolDeclaration& tool) {
    // A one-click tool's help line just names its button by the label text.
    return QStringLiteral("the \"%1\" button").arg(tool.text());
}

}  // namespace vexlora
