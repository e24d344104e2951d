/*
 * Rewrites a half-precision ONNX model into float form in fixed stages: every FLOAT16 initializer
 * and attribute tensor is widened, graph input and output types are retyped, intermediate
 * annotations are dropped, Casts to half are spliced out, the nodes are sorted topologically, and
 * finally everything not feeding SEGMENTATION_OUTPUT_NAME is pruned. The prune walks nodes
 * backwards and so relies on the sort having run first. prepare_model_file wraps this with
 * protobuf parsing and serialisation of whole files.
 */
#include "setup/model_preparation.h"

#include <onnx/onnx_pb.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <queue>
#include <set>
#include <stdexcept>
#include <vector>

#include "segmentation/isnet_model.h"

namespace vexlora {
namespace {

using onnx::TensorProto;

// Widens one IEEE binary16 value bit by bit: the sign moves to bit 31, the exponent is rebiased
// from half's 15 to float's 127 (hence +112) and the 10 mantissa bits move up 13 places. Example:
// 0x3C00 has exponent 15 and mantissa 0, giving (15+112)<<23, which is 1.0f.
float half_to_float(std::uint16_t half) {
    const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
    std::uint32_t exponent = (half >> 10) & 0x1fu;
    std::uint32_t mantissa = half & 0x3ffu;
    std::uint32_t bits = sign;
    // An all-ones exponent is infinity (mantissa 0) or NaN; the float gets an all-ones exponent
    // and keeps the mantissa bits.
    if (exponent == 0x1f) {
        bits |= 0x7f800000u | (mantissa << 13);
    } else if (exponent != 0) {
        bits |= ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa != 0) {
        // Subnormal half: normalise it, a float has the range to hold it exactly.
        exponent = 113;
        // Example: half 0x0001 starts at exponent 113 and shifts ten times until bit 10 is set,
        // ending at exponent 103 with a zero stored mantissa, which is 2^-24, the smallest half
        // subnormal.
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        bits |= (exponent << 23) | ((mantissa & 0x3ffu) << 13);
    }
    // memcpy reinterprets the bits without breaking aliasing rules.
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Tensors of any other type are left untouched, so calling this on every initializer and attribute
// is harmless.
void convert_tensor(TensorProto& tensor) {
    if (tensor.data_type() != TensorProto::FLOAT16) {
        return;
    }
    // Only inline data can be rewritten here; a model with external data makes the whole
    // preparation fail.
    if (tensor.data_location() == TensorProto::EXTERNAL) {
        throw std::runtime_error("tensor " + tensor.name() + " keeps its data in an external file");
    }
    std::vector<float> values;
    if (!tensor.raw_data().empty()) {
        const std::string& raw = tensor.raw_data();
        // Two bytes per half value; a 6-byte raw field yields three floats and 12 bytes of float
        // raw data.
        values.resize(raw.size() / 2);
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::uint16_t half;
            std::memcpy(&half, raw.data() + 2 * i, 2);  // ONNX raw data is little-endian
            values[i] = half_to_float(half);
        }
    } else {
        // Without raw data, half values travel in int32_data, one per element.
        values.reserve(static_cast<std::size_t>(tensor.int32_data_size()));
        for (const std::int32_t stored : tensor.int32_data()) {
            values.push_back(half_to_float(static_cast<std::uint16_t>(stored)));
        }
        // Cleared so the float raw data written below is the tensor's only payload.
        tensor.clear_int32_data();
    }
    // The type changes before the data is replaced, and the output is always raw data, whichever
    // field held the halves.
    tensor.set_data_type(TensorProto::FLOAT);
    tensor.set_raw_data(values.data(), values.size() * sizeof(float));
}

// Covers a Constant node's single tensor attribute and any tensor lists.
void convert_attributes(onnx::NodeProto& node) {
    for (onnx::AttributeProto& attribute : *node.mutable_attribute()) {
        if (attribute.has_t()) {
            convert_tensor(*attribute.mutable_t());
        }
        for (TensorProto& tensor : *attribute.mutable_tensors()) {
            convert_tensor(tensor);
        }
    }
}

// Only the element type changes; shapes are kept.
void convert_value_type(onnx::ValueInfoProto& value) {
    auto* tensor_type = value.mutable_type()->mutable_tensor_type();
    if (tensor_type->elem_type() == TensorProto::FLOAT16) {
        tensor_type->set_elem_type(TensorProto::FLOAT);
    }
}

// Matched only when the "to" attribute names FLOAT16 and there is exactly one input and one
// output; the first "to" attribute decides.
bool is_cast_to_half(const onnx::NodeProto& node) {
    if (node.op_type() != "Cast" || node.input_size() != 1 || node.output_size() != 1) {
        return false;
    }
    for (const onnx::AttributeProto& attribute : node.attribute()) {
        if (attribute.name() == "to") {
            return attribute.i() == TensorProto::FLOAT16;
        }
    }
    return false;
}

// Rewrites both reads and writes of the name across every node; graph input and output lists are
// not touched.
void rename_uses(onnx::GraphProto& graph, const std::string& from, const std::string& to) {
    for (onnx::NodeProto& node : *graph.mutable_node()) {
        for (std::string& input : *node.mutable_input()) {
            if (input == from) {
                input = to;
            }
        }
        for (std::string& output : *node.mutable_output()) {
            if (output == from) {
                output = to;
            }
        }
    }
}

// Every use of a half-precision Cast's output reads its input instead. When the Cast produced a
// graph output, the node before it takes over that output's name.
void remove_half_casts(onnx::GraphProto& graph) {
    // Collected once up front, since the renames below never change the graph's output list.
    std::set<std::string> graph_outputs;
    for (const onnx::ValueInfoProto& output : graph.output()) {
        graph_outputs.insert(output.name());
    }
    auto* nodes = graph.mutable_node();
    // Walking backwards means deleting node i never shifts the index of a node still to be
    // visited.
    for (int i = nodes->size() - 1; i >= 0; --i) {
        if (!is_cast_to_half(nodes->Get(i))) {
            continue;
        }
        const std::string input = nodes->Get(i).input(0);
        const std::string output = nodes->Get(i).output(0);
        nodes->DeleteSubrange(i, 1);
        // When the Cast wrote a graph output, the producer of the Cast's input and its other
        // readers take the output's name, so the graph still ends in that name; otherwise readers
        // of the Cast's output read its input.
        if (graph_outputs.count(output) != 0) {
            rename_uses(graph, input, output);
        } else {
            rename_uses(graph, output, input);
        }
    }
}

// Names that exist before any node runs: graph inputs and initializers.
std::set<std::string> available_names(const onnx::GraphProto& graph) {
    std::set<std::string> names{""};  // an empty name is an omitted optional input
    for (const onnx::ValueInfoProto& input : graph.input()) {
        names.insert(input.name());
    }
    for (const TensorProto& initializer : graph.initializer()) {
        names.insert(initializer.name());
    }
    return names;
}

// Kahn's algorithm; among ready nodes the earlier one in the file goes first, so a graph already
// in order keeps its order.
void sort_topologically(onnx::GraphProto& graph) {
    const int count = graph.node_size();
    std::set<std::string> available = available_names(graph);
    std::map<std::string, std::vector<int>> consumers;
    std::vector<int> missing(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        // Duplicates are removed so a node reading one value twice waits for it once.
        std::set<std::string> inputs(graph.node(i).input().begin(), graph.node(i).input().end());
        for (const std::string& input : inputs) {
            if (available.count(input) == 0) {
                consumers[input].push_back(i);
                ++missing[static_cast<std::size_t>(i)];
            }
        }
    }
    // Min-heap on node index, so the earliest ready node always goes next.
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
    for (int i = 0; i < count; ++i) {
        if (missing[static_cast<std::size_t>(i)] == 0) {
            ready.push(i);
        }
    }
    std::vector<int> order;
    while (!ready.empty()) {
        const int index = ready.top();
        ready.pop();
        order.push_back(index);
        for (const std::string& output : graph.node(index).output()) {
            // A name produced twice, or already available, releases its consumers only once,
            // keeping each missing count from going below zero.
            if (!available.insert(output).second) {
                continue;
            }
            for (const int consumer : consumers[output]) {
                if (--missing[static_cast<std::size_t>(consumer)] == 0) {
                    ready.push(consumer);
                }
            }
        }
    }
    // A node whose count never reached zero was left out, either through a cycle or an input no
    // node produces.
    if (static_cast<int>(order.size()) != count) {
        throw std::runtime_error("the graph has a cycle or reads a value that nothing produces");
    }
    google::protobuf::RepeatedPtrField<onnx::NodeProto> sorted;
    for (const int index : order) {
        *sorted.Add() = graph.node(index);
    }
    graph.mutable_node()->Swap(&sorted);
}

// Keeps only the graph output the component reads, the nodes it depends on and the initializers
// they read.
void keep_only_main_output(onnx::GraphProto& graph) {
    // When several outputs share the name, the last one found is kept.
    onnx::ValueInfoProto kept;
    bool found = false;
    for (const onnx::ValueInfoProto& output : graph.output()) {
        if (output.name() == SEGMENTATION_OUTPUT_NAME) {
            kept = output;
            found = true;
        }
    }
    if (!found) {
        throw std::runtime_error(std::string("the model has no output named \"") +
                                 SEGMENTATION_OUTPUT_NAME + "\"");
    }
    graph.clear_output();
    *graph.add_output() = kept;

    std::set<std::string> needed{SEGMENTATION_OUTPUT_NAME};
    std::vector<bool> keep(static_cast<std::size_t>(graph.node_size()), false);
    // One backward pass suffices because every consumer comes after its producers: a node is kept
    // when any output is needed, then its inputs become needed for earlier nodes.
    for (int i = graph.node_size() - 1; i >= 0; --i) {  // nodes are in topological order
        const onnx::NodeProto& node = graph.node(i);
        for (const std::string& output : node.output()) {
            keep[static_cast<std::size_t>(i)] =
                keep[static_cast<std::size_t>(i)] || needed.count(output) != 0;
        }
        if (keep[static_cast<std::size_t>(i)]) {
            needed.insert(node.input().begin(), node.input().end());
        }
    }
    google::protobuf::RepeatedPtrField<onnx::NodeProto> nodes;
    for (int i = 0; i < graph.node_size(); ++i) {
        if (keep[static_cast<std::size_t>(i)]) {
            *nodes.Add() = graph.node(i);
        }
    }
    graph.mutable_node()->Swap(&nodes);

    // Swapping moves each needed initializer's data instead of copying it; unneeded ones are
    // dropped with the old field.
    google::protobuf::RepeatedPtrField<TensorProto> initializers;
    for (TensorProto& initializer : *graph.mutable_initializer()) {
        if (needed.count(initializer.name()) != 0) {
            initializers.Add()->Swap(&initializer);
        }
    }
    graph.mutable_initializer()->Swap(&initializers);
}

}  // namespace

void prepare_model(onnx::ModelProto& model) {
    onnx::GraphProto& graph = *model.mutable_graph();
    // Types are widened before the Casts are removed, so the spliced graph is float throughout.
    for (TensorProto& initializer : *graph.mutable_initializer()) {
        convert_tensor(initializer);
    }
    for (onnx::NodeProto& node : *graph.mutable_node()) {
        convert_attributes(node);
    }
    for (onnx::ValueInfoProto& value : *graph.mutable_input()) {
        convert_value_type(value);
    }
    for (onnx::ValueInfoProto& value : *graph.mutable_output()) {
        convert_value_type(value);
    }
    // Intermediate type annotations would still say FLOAT16; nothing downstream needs them.
    graph.clear_value_info();
    remove_half_casts(graph);
    // Sorting must precede pruning, which relies on topological order.
    sort_topologically(graph);
    keep_only_main_output(graph);
}

void prepare_model_file(const std::string& input_path, const std::string& output_path) {
    std::ifstream input(input_path, std::ios::binary);
    if (!input) {
        throw std::runtime_error("cannot open " + input_path);
    }
    onnx::ModelProto model;
    // ParseFromIstream fails on data that is not a valid ModelProto.
    if (!model.ParseFromIstream(&input)) {
        throw std::runtime_error(input_path + " is not an ONNX model");
    }
    prepare_model(model);
    std::ofstream output(output_path, std::ios::binary | std::ios::trunc);
    if (!output || !model.SerializeToOstream(&output)) {
        throw std::runtime_error("cannot write " + output_path);
    }
    // Closing flushes; a flush failure shows only in the stream state checked afterwards.
    output.close();
    if (!output) {
        throw std::runtime_error("cannot write " + output_path);
    }
}

}  // namespace vexlora
