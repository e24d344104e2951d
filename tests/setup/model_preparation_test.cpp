// The model preparation on a tiny network built here: a half-precision Conv between two Casts,
// a Constant bias, a side output, all out of topological order. After preparation ONNX Runtime
// must load it and compute the same convolution.

#include <gtest/gtest.h>
#include <onnx/onnx_pb.h>

#include <onnxruntime_cxx_api.h>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include <opencv2/core.hpp>

#include "segmentation/onnx_runtime.h"
#include "setup/model_preparation.h"

namespace vexlora {
namespace {

using onnx::TensorProto;

// 3 × 3 weights and the bias, chosen exactly representable in half precision.
constexpr float WEIGHTS[9] = {0.5f, -0.25f, 1.0f, 0.125f, 2.0f, 0.0f, -1.0f, 0.5f, 0.25f};
// Half-precision bit patterns for WEIGHTS, in the same row-major order. The network carries these
// bits, but expected_convolution works from WEIGHTS, so the two tables must change together or the
// runtime test fails.
constexpr std::uint16_t WEIGHT_BITS[9] = {0x3800, 0xB400, 0x3C00, 0x3000, 0x4000,
                                          0x0000, 0xBC00, 0x3800, 0x3400};
constexpr float BIAS = -0.5f;
// Bias in half form. It goes into the Constant node, while expected_convolution starts each sum
// from BIAS.
constexpr std::uint16_t BIAS_BITS = 0xB800;

// Appends a Cast from tensor `from` to tensor `to`, converting to the ONNX element type `type`.
// The node is named after its output, so the two casts in one graph get different names.
void add_cast(onnx::GraphProto& graph, const char* from, const char* to, int type) {
    onnx::NodeProto* node = graph.add_node();
    node->set_op_type("Cast");
    node->set_name(std::string("cast_") + to);
    node->add_input(from);
    node->add_output(to);
    onnx::AttributeProto* attribute = node->add_attribute();
    attribute->set_name("to");
    attribute->set_type(onnx::AttributeProto::INT);
    attribute->set_i(type);
}

// Names a graph input or output and gives it an element type and a fixed shape. Each dimension is
// stored as a concrete value.
void set_tensor_type(onnx::ValueInfoProto& value, const char* name, int type,
                     std::initializer_list<int> shape) {
    value.set_name(name);
    auto* tensor = value.mutable_type()->mutable_tensor_type();
    tensor->set_elem_type(type);
    for (const int dimension : shape) {
        tensor->mutable_shape()->add_dim()->set_dim_value(dimension);
    }
}

// Builds an IR 7, opset 13 graph. A float input is cast to half, run through a padded 3 × 3 Conv
// with half weights and a half bias, and cast back to float as "output". A Relu on the half result
// is also exposed as the second output "side".
onnx::ModelProto tiny_half_network() {
    onnx::ModelProto model;
    model.set_ir_version(7);
    model.add_opset_import()->set_version(13);
    onnx::GraphProto& graph = *model.mutable_graph();
    graph.set_name("tiny");

    // Out of order on purpose: the consumers come before their producers.
    add_cast(graph, "conv_half", "output", TensorProto::FLOAT);
    // Relu only feeds "side", so once a graph keeps just "output" this node has no consumer. The
    // first test expects it to be pruned.
    onnx::NodeProto* side = graph.add_node();
    side->set_op_type("Relu");
    side->add_input("conv_half");
    side->add_output("side");
    onnx::NodeProto* conv = graph.add_node();
    conv->set_op_type("Conv");
    conv->set_name("conv");
    conv->add_input("input_half");
    conv->add_input("weights");
    conv->add_input("bias");
    conv->add_output("conv_half");
    // Padding of 1 on every edge with a 3 × 3 kernel keeps the 4 × 4 input size.
    // expected_convolution mirrors this by treating neighbours outside the grid as zero.
    onnx::AttributeProto* pads = conv->add_attribute();
    pads->set_name("pads");
    pads->set_type(onnx::AttributeProto::INTS);
    for (int i = 0; i < 4; ++i) {
        pads->add_ints(1);
    }
    onnx::AttributeProto* kernel = conv->add_attribute();
    kernel->set_name("kernel_shape");
    kernel->set_type(onnx::AttributeProto::INTS);
    kernel->add_ints(3);
    kernel->add_ints(3);
    // The bias is a Constant node's tensor attribute, not an initializer, so preparation has to
    // convert attribute tensors as well. The first test checks this through
    // node(0).attribute(0).t().
    onnx::NodeProto* constant = graph.add_node();
    constant->set_op_type("Constant");
    constant->add_output("bias");
    onnx::AttributeProto* value = constant->add_attribute();
    value->set_name("value");
    value->set_type(onnx::AttributeProto::TENSOR);
    TensorProto* bias = value->mutable_t();
    bias->set_data_type(TensorProto::FLOAT16);
    bias->add_dims(1);
    bias->add_int32_data(BIAS_BITS);  // the int32_data form of half values
    add_cast(graph, "input", "input_half", TensorProto::FLOAT16);

    // This is the graph's only initializer, with its half data in raw_data. The bias uses
    // int32_data, so the one network covers both encodings.
    TensorProto* weights = graph.add_initializer();
    weights->set_name("weights");
    weights->set_data_type(TensorProto::FLOAT16);
    for (const int dimension : {1, 1, 3, 3}) {
        weights->add_dims(dimension);
    }
    // 9 values × 2 bytes = 18 bytes, matching the dims 1 × 1 × 3 × 3.
    weights->set_raw_data(WEIGHT_BITS, sizeof WEIGHT_BITS);

    set_tensor_type(*graph.add_input(), "input", TensorProto::FLOAT, {1, 1, 4, 4});
    set_tensor_type(*graph.add_output(), "output", TensorProto::FLOAT, {1, 1, 4, 4});
    // This half output is why the graph starts with two outputs; the first test expects one to
    // remain after preparation.
    set_tensor_type(*graph.add_output(), "side", TensorProto::FLOAT16, {1, 1, 4, 4});
    return model;
}

// Reference value at (y, x): the bias plus the unflipped 3 × 3 neighbourhood times WEIGHTS, which
// is how ONNX Conv correlates. Neighbours off the grid are skipped. At corner (0, 0), for example,
// only weight indices 4, 5, 7 and 8 are used.
float expected_convolution(const cv::Mat& input, int y, int x) {
    float sum = BIAS;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (y + dy >= 0 && y + dy < 4 && x + dx >= 0 && x + dx < 4) {
                sum += WEIGHTS[(dy + 1) * 3 + dx + 1] * input.at<float>(y + dy, x + dx);
            }
        }
    }
    return sum;
}

TEST(ModelPreparation, RewritesTheHalfNetworkIntoAFloatGraphInOrder) {
    onnx::ModelProto model = tiny_half_network();
    prepare_model(model);
    const onnx::GraphProto& graph = model.graph();

    ASSERT_EQ(graph.output_size(), 1);
    EXPECT_EQ(graph.output(0).name(), "output");
    std::vector<std::string> order;
    for (const onnx::NodeProto& node : graph.node()) {
        order.push_back(node.op_type());
    }
    // The half Cast is gone, the side Relu pruned, the rest in dependency order.
    EXPECT_EQ(order, (std::vector<std::string>{"Constant", "Conv", "Cast"}));
    // With the input Cast gone, Conv must read the float graph input directly.
    EXPECT_EQ(graph.node(1).input(0), "input");
    ASSERT_EQ(graph.initializer_size(), 1);
    // The half weights have become a float initializer.
    EXPECT_EQ(graph.initializer(0).data_type(), TensorProto::FLOAT);
    EXPECT_EQ(graph.node(0).attribute(0).t().data_type(), TensorProto::FLOAT);
}

// Each half-precision bit pattern and the float it must become, as float bits: the edges of
// the format (subnormals, infinities, NaN, both zeros), read both from raw data and from
// int32_data.
TEST(ModelPreparation, HalfValuesBecomeTheExactFloats) {
    struct Case {
        std::uint16_t half;
        std::uint32_t float_bits;
        const char* what;
    };
    const std::vector<Case> cases = {
        {0x0000, 0x00000000u, "+0"},
        {0x8000, 0x80000000u, "-0"},
        {0x0001, 0x33800000u, "smallest subnormal, 2^-24"},
        {0x8001, 0xB3800000u, "negative smallest subnormal"},
        {0x0200, 0x38000000u, "subnormal 2^-15"},
        {0x03FF, 0x387FC000u, "largest subnormal"},
        {0x0400, 0x38800000u, "smallest normal, 2^-14"},
        {0x3C00, 0x3F800000u, "1"},
        {0xC000, 0xC0000000u, "-2"},
        {0x7BFF, 0x477FE000u, "largest normal, 65504"},
        {0x7C00, 0x7F800000u, "+inf"},
        {0xFC00, 0xFF800000u, "-inf"},
    };
    // NaN is kept out of the table because its exact float bits are not fixed. Below, it is only
    // checked for an all-ones exponent and a nonzero mantissa.
    const std::uint16_t nan_half = 0x7E00;

    // The same 13 values are encoded first as raw_data, then one per int32_data element, so both
    // decoding paths are checked against one table.
    for (const bool raw : {true, false}) {
        onnx::ModelProto model;
        model.set_ir_version(7);
        model.add_opset_import()->set_version(13);
        onnx::GraphProto& graph = *model.mutable_graph();
        // Identity passes the table to the only output; the assertions expect the initializer to
        // remain after preparation.
        onnx::NodeProto* identity = graph.add_node();
        identity->set_op_type("Identity");
        identity->add_input("table");
        identity->add_output("output");
        TensorProto* table = graph.add_initializer();
        table->set_name("table");
        table->set_data_type(TensorProto::FLOAT16);
        // 12 cases plus the NaN gives 13 elements.
        table->add_dims(int64_t(cases.size()) + 1);
        std::vector<std::uint16_t> bits;
        for (const Case& c : cases) {
            bits.push_back(c.half);
        }
        bits.push_back(nan_half);
        if (raw) {
            table->set_raw_data(bits.data(), bits.size() * sizeof(std::uint16_t));
        } else {
            for (const std::uint16_t b : bits) {
                table->add_int32_data(b);
            }
        }
        set_tensor_type(*graph.add_output(), "output", TensorProto::FLOAT16, {int(bits.size())});

        prepare_model(model);
        ASSERT_EQ(model.graph().initializer_size(), 1);
        const TensorProto& prepared = model.graph().initializer(0);
        ASSERT_EQ(prepared.data_type(), TensorProto::FLOAT);
        // The result is read only from raw_data, whichever form went in: 13 floats × 4 bytes = 52
        // bytes.
        ASSERT_EQ(prepared.raw_data().size(), bits.size() * sizeof(float));
        std::vector<std::uint32_t> floats(bits.size());
        // Copying into uint32 lets bit patterns be compared exactly. That tells +0 from −0 and
        // checks NaN bits, which a float comparison cannot do.
        std::memcpy(floats.data(), prepared.raw_data().data(), prepared.raw_data().size());
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(floats[i], cases[i].float_bits)
                << cases[i].what << (raw ? " (raw data)" : " (int32_data)");
        }
        const std::uint32_t nan = floats.back();
        EXPECT_EQ(nan & 0x7F800000u, 0x7F800000u) << "NaN keeps the all-ones exponent";
        EXPECT_NE(nan & 0x007FFFFFu, 0u) << "NaN keeps a mantissa (it must not become inf)";
    }
}

// Runs the whole file path: serialize the half model, prepare it on disk, load it in ONNX Runtime
// and compare each output with the reference.
TEST(ModelPreparation, PreparedNetworkRunsInOnnxRuntimeAndComputesTheConvolution) {
    onnx::ModelProto model = tiny_half_network();
    QTemporaryDir dir;
    const std::string original = dir.filePath("half.onnx").toStdString();
    const std::string prepared = dir.filePath("float.onnx").toStdString();
    {
        std::ofstream out(original, std::ios::binary);
        ASSERT_TRUE(model.SerializeToOstream(&out));
    }
    prepare_model_file(original, prepared);

    ensure_onnx_runtime();
    Ort::Env env(ORT_LOGGING_LEVEL_ERROR, "test");
    // Default session options. Loading throws if the prepared graph is not valid for the runtime.
    Ort::Session session(env, prepared.c_str(), Ort::SessionOptions());
    cv::Mat plane(4, 4, CV_32F);
    // Uniform values in [−2, 2), from OpenCV's default random state.
    cv::randu(plane, -2.0f, 2.0f);
    const int64_t shape[] = {1, 1, 4, 4};
    const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    // The tensor wraps plane's buffer of 16 floats with 4 dimensions, without copying, so plane
    // must outlive Run.
    Ort::Value input = Ort::Value::CreateTensor<float>(memory, plane.ptr<float>(), 16, shape, 4);
    const char* input_names[] = {"input"};
    const char* output_names[] = {"output"};
    std::vector<Ort::Value> outputs =
        session.Run(Ort::RunOptions(), input_names, &input, 1, output_names, 1);
    ASSERT_EQ(outputs.at(0).GetTensorTypeAndShapeInfo().GetElementCount(), 16u);
    // Views the runtime's output buffer, which stays valid only while `outputs` lives.
    const cv::Mat result(4, 4, CV_32F, outputs.at(0).GetTensorMutableData<float>());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The weights and bias are exact in half precision, so only accumulation order can
            // differ; 1e-5 allows for that.
            EXPECT_NEAR(result.at<float>(y, x), expected_convolution(plane, y, x), 1e-5)
                << "at " << x << "," << y;
        }
    }
}

TEST(ModelPreparation, RefusesAModelWithoutTheOutput) {
    onnx::ModelProto model = tiny_half_network();
    // Preparation keeps the output named "output"; once it is renamed, prepare_model must throw
    // rather than return a graph without it.
    model.mutable_graph()->mutable_output(0)->set_name("renamed");
    EXPECT_THROW(prepare_model(model), std::runtime_error);
}

TEST(ModelPreparation, RefusesAFileThatIsNotAModel) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("junk.onnx").toStdString();
    // Plain text that does not parse as a model; prepare_model_file must throw instead of writing
    // out.
    std::ofstream(path) << "not a model";
    EXPECT_THROW(prepare_model_file(path, dir.filePath("out.onnx").toStdString()),
                 std::runtime_error);
}

}  // namespace
}  // namespace vexlora
