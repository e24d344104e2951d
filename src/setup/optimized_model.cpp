#include "setup/optimized_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "segmentation/model_files.h"
#include "segmentation/onnx_runtime.h"
#include "segmentation/optimized_graph_record.h"
#include "segmentation/runtime_session.h"

namespace vexlora {
namespace {

std::runtime_error cannot_write(const QString& path) {
    return std::runtime_error(
        QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(path)).toStdString());
}

FileChecksum checksum_of(const QString& path) {
    const std::optional<FileChecksum> checksum = file_checksum(path);
    if (!checksum) {
        throw std::runtime_error(
            QStringLiteral("Cannot read %1.").arg(QDir::toNativeSeparators(path)).toStdString());
    }
    return *checksum;
}

}  // namespace

void write_optimized_model(const QString& model_path) {
    if (!QFileInfo(model_path).isFile()) {
        throw model_error(model_path, QStringLiteral("is missing"));
    }
    ensure_onnx_runtime();
    const QString target = optimized_model_path(model_path);
    const QString partial = target + QStringLiteral(".partial");
    // Summed before the graph is made: a model replaced meanwhile then no longer matches the
    // record, and the set-up makes the graph again.
    OptimizedGraphRecord record;
    record.model = checksum_of(model_path);
    try {
        // The extended level only: its graph holds no machine-specific kernels.
        Ort::SessionOptions options = session_options(GraphOptimizationLevel::ORT_ENABLE_EXTENDED);
        const auto partial_native = native_path(partial);
        options.SetOptimizedModelFilePath(partial_native.c_str());
        Ort::Session(runtime_environment(), native_path(model_path).c_str(), options);
        record.graph = checksum_of(partial);
    } catch (const Ort::Exception& error) {
        QFile::remove(partial);
        throw model_error(model_path, error);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // The old record goes first: no moment has a record beside a graph it was not written for.
    QFile::remove(optimized_record_path(model_path));
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw cannot_write(target);
    }
    write_optimized_record(model_path, record);
}

}  // namespace vexlora
