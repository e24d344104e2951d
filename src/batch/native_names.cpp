/*
 * Finds byte strings that do not survive Qt's decode and re-encode round trip, in arguments and in
 * folder listings, and writes them for messages with the stray bytes as \xHH.
 */
#include "batch/native_names.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <filesystem>
#include <system_error>

#include "imaging/codecs/open_failure.h"

namespace vexlora::batch {
namespace {

bool round_trips(const QByteArray& native) {
    return QFile::encodeName(QFile::decodeName(native)) == native;
}

// The length of the UTF-8 sequence that a lead byte starts (1 for a byte that starts none).
int sequence_length(unsigned char lead) {
    // Continuation bytes 0x80 to 0xBF also give 1.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

}  // namespace

QString escaped_name(const QByteArray& native) {
    QString shown;
    for (qsizetype i = 0; i < native.size();) {
        const auto lead = static_cast<unsigned char>(native[i]);
        // mid returns fewer bytes when the name ends first; such a short sequence normally fails
        // the round trip.
        const QByteArray sequence = native.mid(i, sequence_length(lead));
        // A single byte of 0x80 or more never passes. For "caf\xE9.png", 0xE9 claims three bytes;
        // "\xE9.p" fails the round trip, so only \xE9 is escaped and ".png" is read on from the
        // next byte.
        if ((lead < 0x80 || sequence.size() > 1) && round_trips(sequence)) {
            shown += QFile::decodeName(sequence);
            i += sequence.size();
        } else {
            shown += QStringLiteral("\\x") +
                     QString::number(lead, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++i;
        }
    }
    return shown;
}

QString argument_not_utf8(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    // Qt takes the arguments from the wide command line, which holds every name.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#else
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!round_trips(argument)) {
            return escaped_name(argument);
        }
    }
#endif
    return QString();
}

QStringList files_named_not_utf8(const QString& folder) {
    QStringList found;
#ifndef Q_OS_WIN  // names are UTF-16 there, and Qt lists every one
    const QDir dir(folder);
    std::error_code error;
    std::filesystem::directory_iterator entry(QFile::encodeName(folder).toStdString(), error);
    // Any error, on opening or advancing, ends the listing; an unreadable folder yields an empty
    // list.
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const QByteArray name = QByteArray::fromStdString(entry->path().filename().native());
        std::error_code status_error;
        // Hidden names are skipped, and so are names that round trip, because Qt lists those.
        // is_regular_file follows links, and a status error counts as not regular.
        if (name.startsWith('.') || round_trips(name) || !entry->is_regular_file(status_error)) {
            continue;
        }
        found << dir.filePath(escaped_name(name));
    }
    // Sorted on the escaped names, which gives name order.
    found.sort();
#else
    Q_UNUSED(folder);
#endif
    return found;
}

QString name_not_utf8_failure() {
    return open_failure_message(QStringLiteral(
        "Its name is not valid UTF-8, so it cannot be opened by that name; rename the file."));
}

}  // namespace vexlora::batch
