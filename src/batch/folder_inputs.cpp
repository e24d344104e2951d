#include "batch/folder_inputs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "batch/native_names.h"
#include "batch/output_target.h"
#include "batch/registry.h"
#include "core/file_names.h"
#include "imaging/codecs/decode.h"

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
        plan.names_not_utf8 << files_named_not_utf8(input);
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
    // One pass: an existing output is an input when both resolve to one path (links followed);
    // files are compared one to one only with the inputs that have hard links, which are rare.
    const bool fold_case = file_name_case_sensitivity() == Qt::CaseInsensitive;
    const auto key = [fold_case](const QString& path) {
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
    if (info.exists() && !info.isDir()) {
        throw UsageError(
            QStringLiteral("--out-dir %1 is not a folder").arg(shown(out_dir)).toStdString());
    }
    if (!QDir().mkpath(out_dir)) {
        throw UsageError(
            QStringLiteral("cannot create the folder %1").arg(shown(out_dir)).toStdString());
    }
    try {
        check_folder_is_writable(out_dir);
    } catch (const std::runtime_error& error) {
        throw UsageError(error.what());
    }
}

}  // namespace vexlora::batch
