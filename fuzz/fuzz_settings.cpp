// The settings store: any file content is read as settings or refused as unusable, and what
// is read survives a rewrite unchanged.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "review/settings_store.h"

namespace {

// One temporary folder, created on first use, serves every input, so each run overwrites the same
// settings file instead of making a new folder.
const QTemporaryDir& folder() {
    static const QTemporaryDir dir;
    return dir;
}

// Truncate matters: without it, a shorter input would leave the previous input's tail in the file.
void write_file(const QByteArray& bytes) {
    QFile file(QDir(folder().path()).filePath(QString::fromLatin1(vexlora::SETTINGS_FILE)));
    vexlora::fuzz::require(
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
        "the fuzz folder is writable");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vexlora::fuzz::start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    write_file(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    vexlora::Settings settings;
    try {
        // Only SettingsError marks an input as unusable; any other exception escapes the target
        // and is reported.
        settings = vexlora::load_settings(folder().path());
    } catch (const vexlora::SettingsError&) {
        return 0;  // unusable: left alone
    }
    // The text made from the first load is the reference that the saved and reloaded settings must
    // reproduce.
    const std::string written = vexlora::serialize_settings(settings);
    vexlora::fuzz::require(vexlora::save_settings(folder().path(), settings), "rewrite works");
    // This load is outside any try, so a file just written by save_settings that cannot be read
    // back stops the run.
    const vexlora::Settings again = vexlora::load_settings(folder().path());
    vexlora::fuzz::require(vexlora::serialize_settings(again) == written,
                           "a rewrite reads back the same");
    return 0;
}
