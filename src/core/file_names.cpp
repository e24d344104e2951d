/*
 * Derives a source file's stem and tells how the platform compares file names.
 */
#include "core/file_names.h"

#include <QFileInfo>

namespace vexlora {

QString source_stem(const QString& source_path) {
    const QString name = QFileInfo(source_path).fileName();
    const int dot = name.lastIndexOf(u'.');
    // A leading dot is not an extension: ".profile" stays whole.
    return dot <= 0 ? name : name.left(dot);
}

Qt::CaseSensitivity file_name_case_sensitivity() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

}  // namespace vexlora
