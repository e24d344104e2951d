#pragma once
// A network of the segmentation component's shape, small enough to build in a test: the
// 1 × 3 × 2 × 2 input's mean over the channels, times four weights, is the 2 × 2 output. Its
// weights are one block of raw bytes, as the real network's are, so a test can damage them.

#include <onnx/onnx_pb.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>
#include <fstream>

#include "segmentation/isnet_model.h"

namespace vexlora::test {

inline constexpr int WEIGHTED_SIDE = 2;
using Weights = std::array<float, 4>;

inline QByteArray weight_bytes(const Weights& weights) {
    return QByteArray(reinterpret_cast<const char*>(weights.data()),
                      static_cast<int>(sizeof(float) * weights.size()));
}

// `name` is the graph's: another name gives a file of another size.
inline void write_weighted_network(const QString& path, const Weights& weights,
                                   const char* name = "weighted") {
    onnx::ModelProto model;
    model.set_ir_version(7);
    model.add_opset_import()->set_version(13);
    onnx::GraphProto& graph = *model.mutable_graph();
    graph.set_name(name);
    onnx::NodeProto* mean = graph.add_node();
    mean->set_op_type("ReduceMean");
    mean->add_input("input");
    mean->add_output("mean");
    onnx::AttributeProto* axes = mean->add_attribute();
    axes->set_name("axes");
    axes->set_type(onnx::AttributeProto::INTS);
    axes->add_ints(1);
    onnx::AttributeProto* keep = mean->add_attribute();
    keep->set_name("keepdims");
    keep->set_type(onnx::AttributeProto::INT);
    keep->set_i(0);
    onnx::NodeProto* times = graph.add_node();
    times->set_op_type("Mul");
    times->add_input("mean");
    times->add_input("weights");
    times->add_output(SEGMENTATION_OUTPUT_NAME);
    onnx::TensorProto* block = graph.add_initializer();
    block->set_name("weights");
    block->set_data_type(onnx::TensorProto::FLOAT);
    block->add_dims(WEIGHTED_SIDE);
    block->add_dims(WEIGHTED_SIDE);
    const QByteArray raw = weight_bytes(weights);
    block->set_raw_data(raw.constData(), static_cast<size_t>(raw.size()));
    const auto add_value = [](onnx::ValueInfoProto* value, const char* name,
                              std::initializer_list<int> shape) {
        value->set_name(name);
        auto* tensor = value->mutable_type()->mutable_tensor_type();
        tensor->set_elem_type(onnx::TensorProto::FLOAT);
        for (const int dimension : shape) {
            tensor->mutable_shape()->add_dim()->set_dim_value(dimension);
        }
    };
    add_value(graph.add_input(), "input", {1, 3, WEIGHTED_SIDE, WEIGHTED_SIDE});
    add_value(graph.add_output(), SEGMENTATION_OUTPUT_NAME, {1, WEIGHTED_SIDE, WEIGHTED_SIDE});
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::trunc);
    model.SerializeToOstream(&out);
}

// Replaces the one copy of `from`'s bytes in the file by `to`'s: the file keeps its size and
// stays a valid graph. False when the bytes are not there exactly once.
inline bool replace_weights(const QString& path, const Weights& from, const Weights& to) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    const QByteArray old_bytes = weight_bytes(from);
    const qsizetype at = bytes.indexOf(old_bytes);
    if (at < 0 || bytes.indexOf(old_bytes, at + 1) >= 0) {
        return false;
    }
    bytes.replace(at, old_bytes.size(), weight_bytes(to));
    return file.seek(0) && file.write(bytes) == bytes.size();
}

}  // namespace vexlora::test
