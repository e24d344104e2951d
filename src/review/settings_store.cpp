#include "review/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "imaging/encode.h"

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

Settings read_settings_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SettingsError("cannot read " + path.toStdString() + ": " +
                            file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw SettingsError("cannot read " + path.toStdString() + ": " +
                            file.errorString().toStdString());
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
        throw SettingsError(path.toStdString() + " is nested more than " +
                            std::to_string(MAX_SETTINGS_NESTING) + " levels deep");
    }
    if (parsed.is_discarded()) {
        throw SettingsError(path.toStdString() + " is not valid JSON");
    }
    if (!parsed.is_object()) {
        throw SettingsError(path.toStdString() + " does not hold a JSON object");
    }
    return parsed;
}

}  // namespace

QString default_settings_dir(const QString& app_name) {
    const QString local_app_data = qEnvironmentVariable("LOCALAPPDATA");
    const QString base = local_app_data.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             : local_app_data;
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
    if (!QFileInfo::exists(path)) {
        Settings settings = default_settings();
        if (!save_settings(settings_dir, settings)) {
            // Nothing could remember a showing, so a prompt now would come back at every close.
            throw SettingsError("cannot write " + path.toStdString());
        }
        return settings;
    }
    return read_settings_file(path);
}

bool save_settings(const QString& settings_dir, const Settings& settings) {
    const std::string text = serialize_settings(settings);
    try {
        write_file_atomically(settings_path(settings_dir),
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
