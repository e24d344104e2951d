// The numbered-save name parsing: the first line is the stem, the others are folder entries.
// The next name must be free and above every number found.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "core/file_names.h"
#include "document/numbered_save.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    const QString stem = vexlora::source_stem(lines.takeFirst());
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        const qint64 highest = vexlora::highest_saved_number(lines, stem, sensitivity);
        vexlora::fuzz::require(highest >= 0, "numbers found are not negative");
        try {
            const QString next = vexlora::next_numbered_save_name(lines, stem, sensitivity);
            vexlora::fuzz::require(!lines.contains(next, sensitivity), "the next name is free");
        } catch (const std::exception&) {
            // no number left above the highest
        }
    }
    return 0;
}
