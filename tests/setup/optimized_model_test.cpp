// The set-up's optimiser on a one-node network: the optimised graph lands beside the model and
// loads; a missing or foreign model is refused by name, leaving neither a partial file nor a
// changed optimised graph behind.

#include <gtest/gtest.h>
#include <onnx/onnx_pb.h>

#include <onnxruntime_cxx_api.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>

#include "segmentation/isnet_model.h"
#include "segmentation/model_files.h"
#include "segmentation/onnx_runtime.h"
#include "setup/optimized_model.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

// input → Identity → the component's output, four floats.
void write_identity_network(const QString& path) {
    onnx::ModelProto model;
    model.set_ir_version(7);
    model.add_opset_import()->set_version(13);
    onnx::GraphProto& graph = *model.mutable_graph();
    graph.set_name("identity");
    onnx::NodeProto* node = graph.add_node();
    node->set_op_type("Identity");
    node->add_input("input");
    node->add_output(SEGMENTATION_OUTPUT_NAME);
    for (auto [value, name] : {std::pair(graph.add_input(), "input"),
                               std::pair(graph.add_output(), SEGMENTATION_OUTPUT_NAME)}) {
        value->set_name(name);
        auto* tensor = value->mutable_type()->mutable_tensor_type();
        tensor->set_elem_type(onnx::TensorProto::FLOAT);
        tensor->mutable_shape()->add_dim()->set_dim_value(4);
    }
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    ASSERT_TRUE(model.SerializeToOstream(&out));
}

QStringList partial_files(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("*.partial")}, QDir::Files);
}

TEST(OptimizedModel, IsWrittenBesideTheModelAndLoads) {
    QTemporaryDir dir;
    const QString model = dir.filePath(QStringLiteral("isnet.onnx"));
    write_identity_network(model);

    write_optimized_model(model);

    const QString optimized = dir.filePath(QStringLiteral("isnet.optimized.onnx"));
    ASSERT_EQ(optimized_model_path(model), optimized);
    ASSERT_TRUE(QFile::exists(optimized));
    EXPECT_TRUE(partial_files(dir).isEmpty());
    ensure_onnx_runtime();
    Ort::Env env(ORT_LOGGING_LEVEL_ERROR, "test");
    EXPECT_EQ(Ort::Session(env, QFile::encodeName(optimized).constData(), Ort::SessionOptions())
                  .GetOutputCount(),
              1u);
}

// Each refusal names the model, why, and the set-up command; an optimised graph already there
// stays as it was.
TEST(OptimizedModel, MissingOrForeignModelsAreRefusedByName) {
    struct Case {
        const char* name;
        const char* bytes;  // null: no file at all
        const char* reason;
    };
    for (const Case& c : {Case{"absent.onnx", nullptr, "is missing"},
                          Case{"junk.onnx", "not a model", "could not be loaded"}}) {
        QTemporaryDir dir;
        const QString model = dir.filePath(QString::fromLatin1(c.name));
        if (c.bytes) {
            test::write_bytes(dir, QString::fromLatin1(c.name), c.bytes);
        }
        const QString earlier =
            test::write_bytes(dir, QFileInfo(optimized_model_path(model)).fileName(), "earlier");
        try {
            write_optimized_model(model);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const std::runtime_error& error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.contains(model)) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.reason))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("scripts/fetch-model"))) << text.toStdString();
        }
        EXPECT_TRUE(partial_files(dir).isEmpty()) << c.name;
        QFile kept(earlier);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("earlier")) << c.name;
    }
}

}  // namespace
}  // namespace vexlora
