#pragma once
// The folder form's inputs: folders expanded to the pictures directly inside them, each paired
// with its output DIR/<stem>.<ext>, and the checks on those pairs made before any picture is read.

#include <QString>
#include <QStringList>
#include <vector>

namespace vexlora::batch {

struct BatchItem {
    QString input;   // as given, or the folder joined with the file's name
    QString output;  // DIR/<input stem>.<ext>
};

// A file in a folder that the run cannot look into: a failure, counted as one.
struct EntryFailure {
    QString input;    // the folder joined with the file's name (escaped when not UTF-8)
    QString message;  // its open_failure_message
};

struct BatchPlan {
    std::vector<BatchItem> items;
    QStringList notes;  // one per file skipped in a folder because it is not a picture
    // Files in a folder that cannot be opened (a link to nothing, a loop of links, no permission)
    // or cannot be opened by their names, in the order found.
    std::vector<EntryFailure> failures;
};

// What a folder's entry is to the run. Hidden entries are never asked about; sub-folders (also
// through links) are left out.
enum class EntryKind { Picture, NotPicture, SubFolder, Unreadable };
struct FolderEntry {
    EntryKind kind;
    QString reason;  // why it cannot be opened, for Unreadable
};
// Never opens a FIFO, device or socket (it could block or never end): those are not pictures. A
// regular file is opened to be looked into, so a refused open is told as the system tells it.
FolderEntry examine_folder_entry(const QString& path);

// Expands the inputs in order; a folder gives its pictures in name order, hidden files left out.
BatchPlan plan_outputs(const QStringList& inputs, const QString& out_dir, const QString& extension);

// Throw UsageError: two inputs would write the same output (both named), or an output that
// exists is one of the inputs (also through a link).
void check_distinct_outputs(const std::vector<BatchItem>& items);
void check_outputs_are_not_inputs(const std::vector<BatchItem>& items);

// Creates DIR when missing; throws UsageError when it is not a folder, cannot be created or
// cannot be written.
void prepare_out_dir(const QString& out_dir);

}  // namespace vexlora::batch
