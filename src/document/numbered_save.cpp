#include "document/numbered_save.h"

#include <QDir>
#include <QFileInfo>
#include <limits>
#include <stdexcept>

#include "core/file_names.h"
#include "core/file_write.h"
#include "imaging/codecs/file_formats.h"

namespace vexlora {
namespace {

const QString EDITED = QStringLiteral("_edited_");
// The numbered copies are written in the default format, named by its extension: ".png".
const QString SAVED_SUFFIX = QStringLiteral(".") + file_format(DEFAULT_FORMAT).lower_name();
constexpr int MAX_PUBLISH_ATTEMPTS = 100;

// Reads a run of ASCII digits; saturates instead of overflowing. -1 when not all digits.
qint64 read_number(QStringView digits) {
    if (digits.isEmpty()) {
        return -1;
    }
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return -1;
        }
        const int digit = c.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            value = std::numeric_limits<qint64>::max();
        } else {
            value = value * 10 + digit;
        }
    }
    return value;
}

QStringList folder_entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// One above the highest number in use; refused where that cannot be counted.
qint64 number_after(qint64 highest) {
    if (highest == std::numeric_limits<qint64>::max()) {
        throw std::runtime_error("The numbers of the earlier saves are too large to count on.");
    }
    return highest + 1;
}

}  // namespace

qint64 highest_saved_number(const QStringList& names, const QString& stem,
                            Qt::CaseSensitivity sensitivity) {
    const QString prefix = stem + EDITED;
    qint64 highest = 0;
    for (const QString& name : names) {
        if (name.size() <= prefix.size() + SAVED_SUFFIX.size() ||
            !name.startsWith(prefix, sensitivity) || !name.endsWith(SAVED_SUFFIX, sensitivity)) {
            continue;
        }
        // The digits right before ".png", back to the last "_edited_" that precedes them.
        const QStringView body = QStringView(name).chopped(SAVED_SUFFIX.size());
        const qsizetype marker = body.lastIndexOf(EDITED, -1, sensitivity);
        if (marker < prefix.size() - EDITED.size()) {
            continue;
        }
        const qint64 number = read_number(body.mid(marker + EDITED.size()));
        highest = std::max(highest, number);
    }
    return highest;
}

QString numbered_save_name(const QString& stem, qint64 number) {
    return stem + EDITED + QString::number(number) + SAVED_SUFFIX;
}

QString next_numbered_save_name(const QStringList& names, const QString& stem,
                                Qt::CaseSensitivity sensitivity) {
    return numbered_save_name(stem, number_after(highest_saved_number(names, stem, sensitivity)));
}

QString next_numbered_save_name_in(const QString& folder, const QString& stem) {
    return next_numbered_save_name(folder_entries(folder), stem, file_name_case_sensitivity());
}

QString write_numbered_copy(const QString& source_path, const QByteArray& bytes) {
    const QFileInfo source(source_path);
    const QDir folder(source.absolutePath());
    const QString stem = source_stem(source_path);
    const auto next_name = [&](qint64 floor) {
        const qint64 highest =
            highest_saved_number(folder_entries(folder.path()), stem, file_name_case_sensitivity());
        return number_after(std::max(highest, floor));
    };

    // Written once; the rename never replaces an entry (not even a link), and a name taken
    // meanwhile means: count on.
    qint64 number = next_name(0);
    PendingFile pending(folder.filePath(numbered_save_name(stem, number)));
    pending.write(bytes);
    for (int attempt = 0; attempt < MAX_PUBLISH_ATTEMPTS; ++attempt) {
        const QString target = folder.filePath(numbered_save_name(stem, number));
        if (pending.publish_new(target)) {
            return target;
        }
        number = next_name(number);
    }
    throw std::runtime_error("No free name was found for the numbered copy.");
}

}  // namespace vexlora
