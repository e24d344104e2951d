/*
 * Turns the folder form's inputs into a plan of input and output pairs, with notes for skipped
 * files and failures for files that cannot be opened, and checks that plan before any picture is
 * read. plan_outputs expands each folder through examine_folder_entry, which sorts an entry into
 * picture, non-picture, sub-folder or unreadable without ever opening a special file.
 * check_distinct_outputs and check_outputs_are_not_inputs both read the plan's items, and
 * prepare_out_dir makes the output folder; every refusal among these is raised as a UsageError.
 */
#include "batch/folder_inputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "batch/native_names.h"
#include "batch/output_target.h"
#include "batch/registry.h"
#include "core/file_names.h"
#include "imaging/codecs/decode.h"
#include "imaging/codecs/open_failure.h"

namespace vexlora::batch {
namespace {

namespace fs = std::filesystem;

fs::path native_path(const QString& path) {
    // Made from the UTF-16 text, so std::filesystem does the conversion to the system's own
    // encoding.
    return fs::path(path.toStdU16String());
}

QString shown(const QString& path) {
    // Paths in messages use the platform's separators.
    return QDir::toNativeSeparators(path);
}

QString output_for(const QString& input, const QDir& out_dir, const QString& extension) {
    // The input's stem, a dot and the format's extension, inside out_dir; e.g. "holiday/beach.jpg"
    // with "png" gives out_dir/beach.png.
    return out_dir.filePath(source_stem(input) + '.' + extension);
}

}  // namespace

FolderEntry examine_folder_entry(const QString& path) {
    const fs::path entry = native_path(path);
    std::error_code error;
    // symlink_status does not follow a link, while status does; each call resets error, so after
    // the next line error tells only about the followed path.
    const bool is_link = fs::is_symlink(fs::symlink_status(entry, error));
    const fs::file_status status = fs::status(entry, error);  // through links
    if (error || status.type() == fs::file_type::not_found) {
        // A link whose target is missing is told as pointing to nothing, whether the library
        // reports it by ENOENT or only by a not_found type.
        if (is_link && (error.value() == ENOENT || status.type() == fs::file_type::not_found)) {
            return {EntryKind::Unreadable, QStringLiteral("the link points to nothing")};
        }
        if (error.value() == ELOOP) {
            return {EntryKind::Unreadable, QStringLiteral("too many levels of symbolic links")};
        }
        return {EntryKind::Unreadable, QString::fromStdString(error.message())};
    }
    // status follows links, so a link to a folder is a SubFolder too, and plan_outputs drops it
    // without a note.
    if (fs::is_directory(status)) {
        return {EntryKind::SubFolder, {}};
    }
    if (!fs::is_regular_file(status)) {
        return {EntryKind::NotPicture, {}};  // never opened: a FIFO would block, a device not end
    }
    // Whether it can be read is the open's answer, not the permission bits'.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {EntryKind::Unreadable, file.errorString()};
    }
    // Only the content decides whether it is a picture; the file is closed when file goes out of
    // scope.
    return {is_picture_content(file) ? EntryKind::Picture : EntryKind::NotPicture, {}};
}

BatchPlan plan_outputs(const QStringList& inputs, const QString& out_dir,
                       const QString& extension) {
    BatchPlan plan;
    const QDir dir(out_dir);
    for (const QString& input : inputs) {
        // Anything that is not a folder, even a path that does not exist, is kept as an item as
        // given; nothing here opens it.
        if (!QFileInfo(input).isDir()) {
            plan.items.push_back(BatchItem{input, output_for(input, dir, extension)});
            continue;
        }
        // Special files and links to nothing are listed too (QDir::System), so that none is
        // passed over without a word; hidden ones are not (the writer's temporary files are).
        const QDir folder(input);
        // Without QDir::Hidden, hidden entries are never listed; QDir::Name sorts the rest by
        // name.
        for (const QString& name : folder.entryList(QDir::Files | QDir::System, QDir::Name)) {
            const QString path = folder.filePath(name);
            const FolderEntry entry = examine_folder_entry(path);
            switch (entry.kind) {
                case EntryKind::Picture:
                    plan.items.push_back(BatchItem{path, output_for(path, dir, extension)});
                    break;
                case EntryKind::NotPicture:
                    plan.notes << QStringLiteral("%1: skipped, not a picture").arg(shown(path));
                    break;
                case EntryKind::Unreadable:
                    plan.failures.push_back({path, open_failure_message(entry.reason)});
                    break;
                case EntryKind::SubFolder:
                    break;
            }
        }
        // Names that are not valid UTF-8 are found apart, so within one folder their failures
        // follow all the others.
        for (const QString& name : files_named_not_utf8(input)) {
            plan.failures.push_back({name, name_not_utf8_failure()});
        }
    }
    return plan;
}

void check_distinct_outputs(const std::vector<BatchItem>& items) {
    const bool fold_case = file_name_case_sensitivity() == Qt::CaseInsensitive;
    QHash<QString, const BatchItem*> first_writer;
    for (const BatchItem& item : items) {
        // When file names ignore case, "A.png" and "a.png" get one key; e.g. a/x.jpg and b/x.jpg
        // both give DIR/x.png, and the second is refused naming both inputs. The first clash found
        // throws at once.
        const QString key = fold_case ? item.output.toCaseFolded() : item.output;
        const auto found = first_writer.constFind(key);
        if (found != first_writer.constEnd()) {
            throw UsageError(QStringLiteral("%1 and %2 would both write %3")
                                 .arg(shown((*found)->input), shown(item.input), shown(item.output))
                                 .toStdString());
        }
        // The pointers stay valid, since items is not changed while the checks run.
        first_writer.insert(key, &item);
    }
}

void check_outputs_are_not_inputs(const std::vector<BatchItem>& items) {
    // One pass: an existing output is an input when both resolve to one path (links followed);
    // files are compared one to one only with the inputs that have hard links, which are rare.
    const bool fold_case = file_name_case_sensitivity() == Qt::CaseInsensitive;
    const auto key = [fold_case](const QString& path) {
        // canonicalFilePath is empty for a path that does not exist, so missing inputs get no key
        // and missing outputs are skipped below.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return fold_case ? canonical.toCaseFolded() : canonical;
    };
    QHash<QString, const BatchItem*> input_at;
    std::vector<const BatchItem*> inputs_with_hard_links;
    for (const BatchItem& item : items) {
        const QString input = key(item.input);
        if (!input.isEmpty()) {
            input_at.insert(input, &item);
        }
        // Two hard links to one file have different canonical paths, so such inputs are kept for
        // the file-by-file comparison below.
        if (has_hard_links(item.input)) {
            inputs_with_hard_links.push_back(&item);
        }
    }
    for (const BatchItem& item : items) {
        const QString output = key(item.output);
        if (output.isEmpty()) {
            continue;  // not there yet
        }
        const BatchItem* input = input_at.value(output);
        // Only an output that itself has hard links is compared with those inputs, which keeps the
        // common case to one lookup per output.
        if (input == nullptr && has_hard_links(item.output)) {
            for (const BatchItem* other : inputs_with_hard_links) {
                if (is_same_file(item.output, other->input)) {
                    input = other;
                    break;
                }
            }
        }
        if (input != nullptr) {
            throw UsageError(QStringLiteral("%1 would write over the input %2; inputs are "
                                            "never overwritten")
                                 .arg(shown(item.input), shown(input->input))
                                 .toStdString());
        }
    }
}

void prepare_out_dir(const QString& out_dir) {
    const QFileInfo info(out_dir);
    // Checked first, since mkpath cannot make a folder where a file already stands.
    if (info.exists() && !info.isDir()) {
        throw UsageError(
            QStringLiteral("--out-dir %1 is not a folder").arg(shown(out_dir)).toStdString());
    }
    // mkpath also creates any missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(out_dir)) {
        throw UsageError(
            QStringLiteral("cannot create the folder %1").arg(shown(out_dir)).toStdString());
    }
    try {
        check_folder_is_writable(out_dir);
    } catch (const std::runtime_error& error) {
        // A failed write check becomes a UsageError, so it is refused with exit status 2 like
        // every other command-line refusal.
        throw UsageError(error.what());
    }
}

}  // namespace vexlora::batch
