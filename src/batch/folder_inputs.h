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

struct BatchPlan {
    std::vector<BatchItem> items;
    QStringList notes;           // one per file skipped in a folder because it is not a picture
    QStringList names_not_utf8;  // files in a folder that cannot be opened by their names
};

// True when the file's content is a picture format the editor reads.
bool looks_like_picture(const QString& path);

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
