#pragma once
// The man page vexlora-batch(1), generated at build time from the declarations --help reads
// (batch/documentation.h), so the steps, formats and icon sizes it lists are the program's own.

#include <QString>

namespace vexlora::batch {

// The whole page in roff (man macros).
QString man_page();

// Text made safe for roff: backslashes and hyphens escaped, a leading dot or quote guarded.
QString roff_escaped(const QString& text);

}  // namespace vexlora::batch
