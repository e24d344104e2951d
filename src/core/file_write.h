#pragma once
// Writing files. Every file the programs write goes through here, so that a failed or stopped
// write never leaves a damaged or half-written file, and a write never reaches past the name it
// owns: the bytes go to a hidden temporary file beside the name, which is then renamed onto it.
// A symbolic link at the name is replaced, never followed (its target is never opened).

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>
#include <stdexcept>
#include <string>

namespace vexlora {

// A write stopped because the program is ending; nothing was written.
struct WriteAbandoned : std::runtime_error {
    WriteAbandoned() : std::runtime_error("The program is ending; nothing was written.") {}
};

// From now on every write stops at its next step (its temporary file removed) and none starts:
// the program is ending. Safe from any thread and from a signal handler.
void abandon_writes();
// Lets writes start again (for tests).
void resume_writes();
bool writes_abandoned();

// A file being written under a name it takes only once it is complete: a hidden temporary file
// (".vexlora-save-XXXXXX") in the folder of that name, removed unless published. It gets the
// permissions any new file gets there, or those of the regular file it is to replace.
class PendingFile {
  public:
    // Throws std::runtime_error naming the file, its folder and the reason when no file can be
    // made in that folder; WriteAbandoned once writes are abandoned.
    explicit PendingFile(const QString& path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Every byte, flushed to the disk.
    void write(const QByteArray& bytes);

    // Renames onto `path` (in the same folder), replacing the entry of that name, as long as
    // check_replaceable allows it.
    void publish_replacing(const QString& path, const QString& kept_file);
    // Renames onto `path` (in the same folder) only if no entry of that name exists, not even a
    // dangling link; false when one does.
    bool publish_new(const QString& path);

  private:
    void close_for_publishing(const QString& path);

    QString shown_path_;
    QFile file_;
    bool published_ = false;
};

// Throws std::runtime_error naming `path` when its entry must not be replaced: a folder or
// special file (a device, a FIFO), or the file `kept_file` itself (the picture being edited or
// read, reached by a hard link, `..` or a linked folder; empty when there is none). A symbolic
// link may be replaced, whatever it points to.
void check_replaceable(const QString& path, const QString& kept_file);

// A PendingFile for `path`, written and published replacing. Throws std::runtime_error naming
// the file and the system's reason; the entry at `path` is then as it was.
void write_file_atomically(const QString& path, const QByteArray& bytes,
                           const QString& kept_file = QString());

// "{path}: {reason}", the path in native form. The reason is the file's own error text, or the
// system's description of `error_number` where Qt has none ("Unknown error").
std::string file_error_message(const QString& path, const QFileDevice& file, int error_number);

// Writes every byte to the open file and flushes it to the disk (not only to the system's
// cache), stopping between blocks once writes are abandoned. Throws std::runtime_error with
// file_error_message for `shown_path`.
void write_and_sync(QFileDevice& file, const QString& shown_path, const QByteArray& bytes);

}  // namespace vexlora
