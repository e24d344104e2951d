#pragma once
// Names of files as the programs derive and compare them.

#include <QString>

namespace vexlora {

// The source file's name without its last extension ("photo.tar.gz" -> "photo.tar").
QString source_stem(const QString& source_path);

// How the platform's file systems compare names: ignoring case on Windows and macOS.
Qt::CaseSensitivity file_name_case_sensitivity();

}  // namespace vexlora
