#pragma once
// What `vexlora-batch --help` and `--version` print, made at build time from the declarations
// the tool reads (batch/texts_main.cpp), so the program answers them without opening its engine
// and there is never a second list.

namespace vexlora::batch {

extern const char HELP_OUTPUT[];     // help_text(), UTF-8
extern const char VERSION_OUTPUT[];  // version_text() and a new line

}  // namespace vexlora::batch
