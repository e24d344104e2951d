#include "batch/folder_inputs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "batch/output_target.h"
#include "batch/registry.h"
#include "document/numbered_save.h"
#include "imaging/decode.h"

namespace vexlora::batch {
namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString output_for(const QString& input, const QDir& out_dir, const QString& extension) {
    return out_dir.filePath(source_stem(input) + '.' + extension);
}

}  // namespace

bool looks_like_picture(const QString& path) {
    return is_picture_file(path);
}

BatchPlan plan_outputs(const QStringList& inputs, const QString& out_dir,
                       const QString& extension) {
    BatchPlan plan;
    const QDir dir(out_dir);
    for (const QString& input : inputs) {
        if (!QFileInfo(input).isDir()) {
            plan.items.push_back(BatchItem{input, output_for(input, dir, extension)});
            continue;
        }
        // Devices and FIFOs inside the folder are not listed (no QDir::System): they never block.
        const QDir folder(input);
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            const QString path = folder.filePath(name);
            if (looks_like_picture(path)) {
                plan.items.push_back(BatchItem{path, output_for(path, dir, extension)});
            } else {
                plan.notes << QStringLiteral("%1: skipped, not a picture").arg(shown(path));
            }
        }
    }
    return plan;
}

void check_distinct_outputs(const std::vector<BatchItem>& items) {
    const bool fold_case = file_name_case_sensitivity() == Qt::CaseInsensitive;
    QHash<QString, const BatchItem*> first_writer;
    for (const BatchItem& item : items) {
        const QString key = fold_case ? item.output.toCaseFolded() : item.output;
        const auto found = first_writer.constFind(key);
        if (found != first_writer.constEnd()) {
            throw UsageError(QStringLiteral("%1 and %2 would both write %3")
                                 .arg(shown((*found)->input), shown(item.input), shown(item.output))
                                 .toStdString());
        }
        first_writer.insert(key, &item);
    }
}

void check_outputs_are_not_inputs(const std::vector<BatchItem>& items) {
    for (const BatchItem& item : items) {
        if (!QFileInfo::exists(item.output)) {
            continue;
        }
        for (const BatchItem& other : items) {
            if (is_same_file(item.output, other.input)) {
                throw UsageError(QStringLiteral("%1 would write over the input %2; inputs are "
                                                "never overwritten")
                                     .arg(shown(item.input), shown(other.input))
                                     .toStdString());
            }
        }
    }
}

void prepare_out_dir(const QString& out_dir) {
    const QFileInfo info(out_dir);
    if (info.exists() && !info.isDir()) {
        throw UsageError(
            QStringLiteral("--out-dir %1 is not a folder").arg(shown(out_dir)).toStdString());
    }
    if (!QDir().mkpath(out_dir)) {
        throw UsageError(
            QStringLiteral("cannot create the folder %1").arg(shown(out_dir)).toStdString());
    }
}

}  // namespace vexlora::batch
