/*
 * Derives the paths of the segmentation model and of the files kept beside it, and builds the
 * error thrown for a bad model file. An environment variable overrides the model's place;
 * otherwise the model lies in the program directory.
 */
#include "segmentation/model_files.h"

#include <QDir>
#include <QFileInfo>

#include "segmentation/isnet_model.h"
#include "segmentation/setup_hint.h"

namespace vexlora {

QString segmentation_model_path(const QString& program_directory) {
    const QString configured = qEnvironmentVariable(SEGMENTATION_MODEL_ENV);
    // An empty variable counts the same as an unset one.
    if (!configured.isEmpty()) {
        return configured;
    }
    return QDir(program_directory).absoluteFilePath(QString::fromLatin1(SEGMENTATION_MODEL_FILE));
}

namespace {

// completeBaseName strips only the last suffix: "isnet.onnx" gives "isnet", placed in the model's
// own directory.
QString beside_model(const QString& model_path, const char* ending) {
    const QFileInfo model(model_path);
    return model.dir().filePath(model.completeBaseName() + QString::fromLatin1(ending));
}

}  // namespace

QString optimized_model_path(const QString& model_path) {
    return beside_model(model_path, SEGMENTATION_OPTIMIZED_ENDING);
}

QString optimized_record_path(const QString& model_path) {
    return beside_model(model_path, SEGMENTATION_OPTIMIZED_RECORD_ENDING);
}

std::runtime_error model_error(const QString& path, const QString& reason) {
    // The path is shown with the platform's separators, followed by the reason and the set-up
    // hint.
    return std::runtime_error(QStringLiteral("The segmentation model %1 %2; %3.")
                                  .arg(QDir::toNativeSeparators(path), reason,
                                       QString::fromLatin1(SEGMENTATION_SETUP_HINT))
                                  .toStdString());
}

}  // namespace vexlora
