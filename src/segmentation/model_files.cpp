#include "segmentation/model_files.h"

#include <QDir>
#include <QFileInfo>

#include "segmentation/isnet_model.h"

namespace vexlora {

QString segmentation_model_path(const QString& program_directory) {
    const QString configured = qEnvironmentVariable(SEGMENTATION_MODEL_ENV);
    if (!configured.isEmpty()) {
        return configured;
    }
    return QDir(program_directory).absoluteFilePath(QString::fromLatin1(SEGMENTATION_MODEL_FILE));
}

QString optimized_model_path(const QString& model_path) {
    const QFileInfo model(model_path);
    return model.dir().filePath(model.completeBaseName() +
                                QString::fromLatin1(SEGMENTATION_OPTIMIZED_ENDING));
}

}  // namespace vexlora
