// The set-up's optimiser on small networks: the optimised graph lands beside the model with the
// checksums it was made from, and loads; a missing or foreign model is refused by name, leaving
// neither a partial file nor a changed optimised graph behind. The session uses the graph only
// while it matches those checksums, and reports an output that is not a probability.

#include <gtest/gtest.h>
#include <onnx/onnx_pb.h>

#include <onnxruntime_cxx_api.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <vector>

#include "segmentation/isnet_model.h"
#include "segmentation/model_files.h"
#include "segmentation/onnx_runtime.h"
#include "segmentation/optimized_graph_record.h"
#include "segmentation/runtime_session.h"
#include "setup/optimized_model.h"
#include "setup/weighted_network.h"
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
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("isnet.optimized.checksums"))));
    EXPECT_TRUE(optimized_graph_matches(model, GraphCheck::Full));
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

constexpr test::Weights WEIGHTS = {0.125f, 0.25f, 0.375f, 0.5f};
constexpr test::Weights DAMAGED = {0.875f, 0.75f, 0.625f, 0.0f};
constexpr test::Weights OTHER = {0.5f, 0.375f, 0.25f, 0.125f};

std::vector<float> as_vector(const test::Weights& weights) {
    return {weights.begin(), weights.end()};
}

// One pass on an input of `value` everywhere: the output is the weights times `value`.
std::vector<float> output_of(RuntimeSession& session, float value = 1.0f) {
    std::vector<float> input(3 * test::WEIGHTED_SIDE * test::WEIGHTED_SIDE, value);
    return session.run(input, test::WEIGHTED_SIDE, nullptr);
}

// A model and its optimised graph, made as the set-up makes them.
struct OptimizedFolder {
    QTemporaryDir dir;
    QString model = dir.filePath(QStringLiteral("isnet.onnx"));
    QString graph = dir.filePath(QStringLiteral("isnet.optimized.onnx"));
    QString record = dir.filePath(QStringLiteral("isnet.optimized.checksums"));

    explicit OptimizedFolder(const test::Weights& weights = WEIGHTS) {
        test::write_weighted_network(model, weights);
        write_optimized_model(model);
    }
    QDateTime model_time() const { return QFileInfo(model).lastModified(); }
    void set_model_time(const QDateTime& time) const {
        QFile file(model);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(time, QFileDevice::FileModificationTime);
    }
};

// Random bytes over a weight block of the graph (same size, still a graph the runtime takes)
// gave another network's output; a graph that does not match what it was made from is not
// loaded, and the model is. What held before holds: a truncated graph, or one older than the
// model, is not used either.
TEST(OptimizedModel, TheGraphIsUsedOnlyWhileItMatchesItsChecksums) {
    struct Case {
        const char* name;
        std::function<void(const OptimizedFolder&)> change;
        test::Weights output;  // the model's, whichever file ran
        bool graph_used;
    };
    const Case cases[] = {
        {"sound", [](const OptimizedFolder&) {}, WEIGHTS, true},
        {"the graph's weights replaced, same size",
         [](const OptimizedFolder& f) {
             ASSERT_TRUE(test::replace_weights(f.graph, WEIGHTS, DAMAGED));
         },
         WEIGHTS, false},
        {"no record", [](const OptimizedFolder& f) { QFile::remove(f.record); }, WEIGHTS, false},
        {"a record that is not one",
         [](const OptimizedFolder& f) {
             QFile::remove(f.record);
             QFile file(f.record);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("model 12 zz\ngraph\n");
         },
         WEIGHTS, false},
        {"the graph truncated",
         [](const OptimizedFolder& f) { QFile::resize(f.graph, QFileInfo(f.graph).size() / 2); },
         WEIGHTS, false},
        {"the model made again after the graph",
         [](const OptimizedFolder& f) {
             const QDateTime later = QFileInfo(f.graph).lastModified().addSecs(10);
             test::write_weighted_network(f.model, OTHER);
             f.set_model_time(later);
         },
         OTHER, false},
        {"the model replaced by one of another size, with an older time",
         [](const OptimizedFolder& f) {
             const QDateTime time = f.model_time();
             test::write_weighted_network(f.model, OTHER, "another network");
             f.set_model_time(time);
         },
         OTHER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OptimizedFolder folder;
        c.change(folder);
        RuntimeSession session(folder.model);
        EXPECT_EQ(output_of(session), as_vector(c.output));
        EXPECT_EQ(session.loaded_file().toStdString(),
                  (c.graph_used ? folder.graph : folder.model).toStdString());
    }
}

// The set-up's check reads the model as well; the load does not (it runs the graph, not the
// model), so a model damaged in place with its time kept is found only by the set-up.
TEST(OptimizedModel, TheSetUpsCheckAlsoSumsTheModel) {
    struct Case {
        const char* name;
        std::function<void(const OptimizedFolder&)> change;
        bool at_load;
        bool full;
    };
    const Case cases[] = {
        {"sound", [](const OptimizedFolder&) {}, true, true},
        {"the model's weights replaced, time kept",
         [](const OptimizedFolder& f) {
             const QDateTime time = f.model_time();
             ASSERT_TRUE(test::replace_weights(f.model, WEIGHTS, DAMAGED));
             f.set_model_time(time);
         },
         true, false},
        {"the graph's weights replaced",
         [](const OptimizedFolder& f) {
             ASSERT_TRUE(test::replace_weights(f.graph, WEIGHTS, DAMAGED));
         },
         false, false},
        {"no graph", [](const OptimizedFolder& f) { QFile::remove(f.graph); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OptimizedFolder folder;
        c.change(folder);
        EXPECT_EQ(optimized_graph_matches(folder.model, GraphCheck::AtLoad), c.at_load);
        EXPECT_EQ(optimized_graph_matches(folder.model, GraphCheck::Full), c.full);
    }
}

// With weights of 1 the output is the input: values that are not probabilities fail the pass,
// naming the file that ran (the graph when it is used) and the set-up command.
TEST(OptimizedModel, AnOutputThatIsNotAProbabilityFailsThePassNamingTheFileThatRan) {
    for (const bool with_graph : {false, true}) {
        const OptimizedFolder folder({1.0f, 1.0f, 1.0f, 1.0f});
        if (!with_graph) {
            QFile::remove(folder.graph);
        }
        RuntimeSession session(folder.model);
        const QString ran = with_graph ? folder.graph : folder.model;
        ASSERT_EQ(session.loaded_file().toStdString(), ran.toStdString());
        for (const float bad : {std::nanf(""), 1.5f, -0.5f}) {
            SCOPED_TRACE(bad);
            try {
                output_of(session, bad);
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& error) {
                const QString text = QString::fromUtf8(error.what());
                EXPECT_TRUE(text.contains(ran)) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("not a probability")))
                    << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("scripts/fetch-model")))
                    << text.toStdString();
            }
        }
        EXPECT_EQ(output_of(session, 0.25f), std::vector<float>(4, 0.25f));
    }
}

}  // namespace
}  // namespace vexlora
