#include "setup/optimized_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "segmentation/model_files.h"
#include "segmentation/onnx_runtime.h"
#include "segmentation/runtime_session.h"

namespace vexlora {

void write_optimized_model(const QString& model_path) {
    if (!QFileInfo(model_path).isFile()) {
        throw model_error(model_path, QStringLiteral("is missing"));
    }
    ensure_onnx_runtime();
    const QString target = optimized_model_path(model_path);
    const QString partial = target + QStringLiteral(".partial");
    try {
        // The extended level only: its graph holds no machine-specific kernels.
        Ort::SessionOptions options = session_options(GraphOptimizationLevel::ORT_ENABLE_EXTENDED);
        const auto partial_native = native_path(partial);
        options.SetOptimizedModelFilePath(partial_native.c_str());
        Ort::Session(runtime_environment(), native_path(model_path).c_str(), options);
    } catch (const Ort::Exception& error) {
        QFile::remove(partial);
        throw model_error(model_path, error);
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw std::runtime_error(
            QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(target)).toStdString());
    }
}

}  // namespace vexlora
