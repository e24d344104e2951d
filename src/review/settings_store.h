#pragma once
// The per-user settings store: one JSON object in SETTINGS_DIR/settings.json, read whole and
// written whole, so keys this program does not know survive a rewrite.

#include <QDate>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace vexlora {

// Keeps keys in the order in which they were first inserted.
using Settings = nlohmann::ordered_json;

extern const char* const SETTINGS_FILE;  // "settings.json"

// Where the store lives and what day it is; the program passes the real ones, tests their own.
struct ReviewEnvironment {
    QString settings_dir;          // SETTINGS_DIR, fixed at start-up
    std::function<QDate()> today;  // the local calendar date
};

// How deeply objects and arrays may nest in the file, the outermost object counting as one.
inline constexpr int MAX_SETTINGS_NESTING = 64;

// The largest settings file read; the program writes well under a hundred bytes.
inline constexpr qint64 MAX_SETTINGS_BYTES = 1024 * 1024;

// A settings file that is unusable: it exists but is not (or does not lead by a link to) a
// regular file of at most MAX_SETTINGS_BYTES, cannot be read, is not a JSON object or nests
// deeper than MAX_SETTINGS_NESTING; or a default file that cannot be written.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// LOCALAPPDATA/<app_name> when LOCALAPPDATA holds an absolute path of this system, else the
// per-user data folder/<app_name>.
QString default_settings_dir(const QString& app_name);
// That folder (computed now) and today's local date.
ReviewEnvironment default_review_environment(const QString& app_name);

// {"last_prompt": null, "first_prompt_date": null, "rate_clicks": 0}
Settings default_settings();

// Creates the folder and the default file when missing; otherwise parses the file. Throws
// SettingsError when the default file cannot be written or the file is unusable (it is then
// left as it is).
Settings load_settings(const QString& settings_dir);
// Replaces the file's content with the object (through a link, the file it leads to); false
// when it cannot be written or the name holds no regular file (the old entry is then left whole).
bool save_settings(const QString& settings_dir, const Settings& settings);

// The file form: one line, ", " between members, ": " after keys, non-ASCII escaped.
std::string serialize_settings(const Settings& settings);

}  // namespace vexlora
