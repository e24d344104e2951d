#pragma once
// The optimised graph is made once from the model (setup/optimized_model.h), and beside it lies
// the record of what it was made from: the model's size and checksum, and its own. Random bytes
// over a weight block of the graph load without complaint and give an empty cut-out, so the graph
// is used only while it matches its record.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vexlora {

struct FileChecksum {
    qint64 size = 0;
    quint64 crc64 = 0;  // CRC-64/ECMA (reflected): ISA-L runs it at several GB/s

    bool operator==(const FileChecksum& other) const {
        return size == other.size && crc64 == other.crc64;
    }
    bool operator!=(const FileChecksum& other) const { return !(*this == other); }
};

// The whole file's checksum; nothing when it cannot be read.
std::optional<FileChecksum> file_checksum(const QString& path);

struct OptimizedGraphRecord {
    FileChecksum model;  // the model the graph was made from
    FileChecksum graph;  // the optimised graph itself
};

// The record beside `model_path` (optimized_record_path); nothing when it is missing or not one.
std::optional<OptimizedGraphRecord> read_optimized_record(const QString& model_path);
// Writes it through a temporary file renamed into place (core/file_write.h). Throws
// std::runtime_error naming the record when it cannot be written.
void write_optimized_record(const QString& model_path, const OptimizedGraphRecord& record);

enum class GraphCheck {
    // At load: the model is not read (it is not loaded when the graph is), only its size and
    // time are compared; the graph's checksum is, since the graph is what runs.
    AtLoad,
    // For the set-up: the model's checksum as well.
    Full,
};

// Whether the optimised graph beside `model_path` is the sound graph of this model: its record
// is there, the graph has the recorded size and checksum and is not older than the model, and the
// model has the recorded size (and, for Full, checksum).
bool optimized_graph_matches(const QString& model_path, GraphCheck check);

}  // namespace vexlora
