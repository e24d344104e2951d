#pragma once
// vexlora-batch's options, declared once: the command line is parsed by these declarations, and
// --help and the man page list them.

#include <QString>
#include <vector>

namespace vexlora::batch {

enum class OptionId {
    Format,
    IconSize,
    Quality,
    StripMetadata,
    StripLocation,
    Time,
    OutDir,
    Step,
    Overwrite,
    Version,
    Help
};

struct OptionDeclaration {
    OptionId id;
    const char* name;        // "--out-dir"
    const char* short_name;  // "-o"; nullptr for none
    const char* value;       // its placeholder, "DIR"; nullptr for a switch
    bool folder_only;        // giving it selects the folder form
    QString (*help)();       // one entry's text

    bool takes_value() const { return value != nullptr; }
    // "-o, --out-dir", or the name alone.
    QString flags() const;
};

// In the order --help lists them.
const std::vector<OptionDeclaration>& option_declarations();
// The option `argument` names by its name or short name; nullptr for none.
const OptionDeclaration* find_option(const QString& argument);

}  // namespace vexlora::batch
