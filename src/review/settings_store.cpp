#include "review/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/file_write.h"

namespace vexlora {

const char* const SETTINGS_FILE = "settings.json";

namespace {

QString settings_path(const QString& settings_dir) {
    return QDir(settings_dir).filePath(QString::fromLatin1(SETTINGS_FILE));
}

// Scalars (numbers, strings, booleans, null) are written by the library: it escapes strings as
// JSON requires, non-ASCII as \uXXXX with surrogate pairs, and writes numbers that read back
// to the same value. Only the separators between members are ours.
void write_scalar(const Settings& value, std::string& out) {
    out += value.dump(-1, ' ', true);
}

void write_value(const Settings& value, std::string& out) {
    if (value.is_object()) {
        out += '{';
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) {
                out += ", ";
            }
            write_scalar(Settings(it.key()), out);
            out += ": ";
            write_value(it.value(), out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) {
                out += ", ";
            }
            write_value(*it, out);
        }
        out += ']';
    } else {
        write_scalar(value, out);
    }
}

[[noreturn]] void throw_unusable(const QString& path, const QString& why) {
    throw SettingsError((QDir::toNativeSeparators(path) + QStringLiteral(" ") + why).toStdString());
}

// The regular file the settings live in: settings.json itself, or the file its link leads to
// (people keep dotfiles as links). Nothing when there is no entry of that name. Throws
// SettingsError when the name holds, or leads to, anything else (a folder, FIFO, device, a
// dangling link) or a file larger than MAX_SETTINGS_BYTES: decided without opening it.
std::optional<QString> settings_file_in_use(const QString& path) {
    const QFileInfo entry(path);
    if (!entry.exists() && !entry.isSymLink()) {
        return std::nullopt;
    }
    const QString target = entry.isSymLink() ? entry.canonicalFilePath() : path;
    const QFileInfo file(target);
    if (target.isEmpty() || !file.isFile()) {
        throw_unusable(path, QStringLiteral("is not a regular file; it is left as it is"));
    }
    if (file.size() > MAX_SETTINGS_BYTES) {
        throw_unusable(
            path,
            QStringLiteral("is larger than %1 bytes; it is left as it is").arg(MAX_SETTINGS_BYTES));
    }
    return target;
}

// Opens the file for reading without waiting on it (a FIFO put there after the check above
// would otherwise block the open until something writes to it). Throws SettingsError naming
// `shown_path`.
void open_for_reading(QFile& file, const QString& shown_path) {
#ifdef Q_OS_UNIX
    const int descriptor =
        ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        throw_unusable(shown_path, QStringLiteral("cannot be read: ") +
                                       QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw_unusable(shown_path, QStringLiteral("is not a regular file; it is left as it is"));
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw_unusable(shown_path, QStringLiteral("cannot be read: ") + file.errorString());
    }
#else
    if (!file.open(QIODevice::ReadOnly)) {
        throw_unusable(shown_path, QStringLiteral("cannot be read: ") + file.errorString());
    }
#endif
}

Settings read_settings_file(const QString& shown_path, const QString& path) {
    QFile file(path);
    open_for_reading(file, shown_path);
    // Read one byte past the bound, so a file that grew meanwhile is still refused.
    const QByteArray bytes = file.read(MAX_SETTINGS_BYTES + 1);
    if (file.error() != QFileDevice::NoError) {
        throw_unusable(shown_path, QStringLiteral("cannot be read: ") + file.errorString());
    }
    if (bytes.size() > MAX_SETTINGS_BYTES) {
        throw_unusable(
            shown_path,
            QStringLiteral("is larger than %1 bytes; it is left as it is").arg(MAX_SETTINGS_BYTES));
    }
    // The writer recurses once per level, so a file nested deeper than any settings need is
    // refused as it is read; the parser itself does not recurse.
    bool too_deep = false;
    const auto depth_guard = [&too_deep](int depth, Settings::parse_event_t event, Settings&) {
        const bool opens = event == Settings::parse_event_t::object_start ||
                           event == Settings::parse_event_t::array_start;
        if (opens && depth >= MAX_SETTINGS_NESTING) {
            too_deep = true;
            return false;
        }
        return !too_deep;
    };
    Settings parsed = Settings::parse(bytes.cbegin(), bytes.cend(), depth_guard, false);
    if (too_deep) {
        throw_unusable(
            shown_path,
            QStringLiteral("is nested more than %1 levels deep").arg(MAX_SETTINGS_NESTING));
    }
    if (parsed.is_discarded()) {
        throw_unusable(shown_path, QStringLiteral("is not valid JSON"));
    }
    if (!parsed.is_object()) {
        throw_unusable(shown_path, QStringLiteral("does not hold a JSON object"));
    }
    return parsed;
}

}  // namespace

QString default_settings_dir(const QString& app_name) {
    // Only a path of this system: a Windows value seen on Linux ("C:\\Users\\...") would
    // otherwise name a folder below the current directory.
    const QString local_app_data = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    const QString base =
        QDir::isAbsolutePath(local_app_data)
            ? local_app_data
            : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(app_name);
}

ReviewEnvironment default_review_environment(const QString& app_name) {
    return {default_settings_dir(app_name), [] { return QDate::currentDate(); }};
}

Settings default_settings() {
    Settings settings = Settings::object();
    settings["last_prompt"] = nullptr;
    settings["first_prompt_date"] = nullptr;
    settings["rate_clicks"] = 0;
    return settings;
}

Settings load_settings(const QString& settings_dir) {
    QDir().mkpath(settings_dir);  // a failure shows up as a failed write below
    const QString path = settings_path(settings_dir);
    const std::optional<QString> file = settings_file_in_use(path);
    if (!file) {
        Settings settings = default_settings();
        if (!save_settings(settings_dir, settings)) {
            // Nothing could remember a showing, so a prompt now would come back at every close.
            throw SettingsError("cannot write " + path.toStdString());
        }
        return settings;
    }
    return read_settings_file(path, *file);
}

bool save_settings(const QString& settings_dir, const Settings& settings) {
    const std::string text = serialize_settings(settings);
    const QString path = settings_path(settings_dir);
    try {
        // Through a link to the file it leads to; never over anything but a regular file.
        write_file_atomically(settings_file_in_use(path).value_or(path),
                              QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    } catch (const std::runtime_error&) {
        return false;  // the old file is still whole; the window closes all the same
    }
    return true;
}

std::string serialize_settings(const Settings& settings) {
    std::string out;
    write_value(settings, out);
    return out;
}

}  // namespace vexlora
