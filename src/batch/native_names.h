#pragma once
// File names that Qt cannot hold. Qt reads a name on Unix as UTF-8 and replaces bytes that are
// not: such a name then names another file or none, and Qt's folder listings leave it out. The
// tool reports these names (with the stray bytes as \xHH) instead of losing the pictures.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vexlora::batch {

// The name for messages: valid UTF-8 as it is, every other byte as \xHH ("caf\xE9.png").
QString escaped_name(const QByteArray& native);

// The first command-line argument that is not valid UTF-8, escaped; empty when all are.
QString argument_not_utf8(int argc, char* argv[]);

// The files directly inside `folder` (not hidden, following links as its listing does) whose
// names are not valid UTF-8, each as `folder`/escaped name, in name order.
QStringList files_named_not_utf8(const QString& folder);

// What a picture with such a name is told: it cannot be opened under its name.
QString name_not_utf8_failure();

}  // namespace vexlora::batch
