/*
 * Computes a file's size and reflected CRC-64/ECMA, reads and writes the two-line record beside a
 * model, and decides from that record whether the optimised graph may be used.
 * optimized_graph_matches reads the record first and rejects on the cheap size and time tests.
 * Only after those pass does it read the model (for Full) and the graph in 4 MiB pieces. The
 * record is Latin-1 text: a "name size crc" line for the model, then one for the graph, each
 * ending in a newline.
 */
#include "segmentation/optimized_graph_record.h"

#include <isa-l/crc64.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "core/file_write.h"
#include "segmentation/model_files.h"

namespace vexlora {
namespace {

// Read in pieces that stay in the cache while they are summed.
constexpr qint64 READ_PIECE = qint64{4} << 20;

// One line of the record: "model 176119271 1f2e3d4c5b6a7988".
QString record_line(const char* name, const FileChecksum& checksum) {
    // The CRC is written as 16 hex digits padded with zeros, so a CRC of 0xabc becomes
    // "0000000000000abc"; parse_line's length test relies on this fixed width.
    return QStringLiteral("%1 %2 %3\n")
        .arg(QString::fromLatin1(name))
        .arg(checksum.size)
        .arg(checksum.crc64, 16, 16, QLatin1Char('0'));
}

std::optional<FileChecksum> parse_line(const QString& line, const char* name) {
    const QStringList fields = line.split(QLatin1Char(' '));
    // A line with an extra space, another name or a checksum that is not exactly 16 characters is
    // rejected before any number is parsed.
    if (fields.size() != 3 || fields[0] != QLatin1String(name) || fields[2].size() != 16) {
        return std::nullopt;
    }
    bool size_ok = false;
    bool crc_ok = false;
    FileChecksum checksum;
    checksum.size = fields[1].toLongLong(&size_ok);
    checksum.crc64 = fields[2].toULongLong(&crc_ok, 16);
    // A negative size cannot be a file's, so it marks the line as not a record.
    if (!size_ok || !crc_ok || checksum.size < 0) {
        return std::nullopt;
    }
    return checksum;
}

}  // namespace

std::optional<FileChecksum> file_checksum(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const std::unique_ptr<char[]> piece(new char[READ_PIECE]);
    FileChecksum checksum;
    // Each piece continues the CRC from the previous one. An empty file gives size 0 and CRC 0,
    // and a read error gives nothing.
    for (;;) {
        const qint64 got = file.read(piece.get(), READ_PIECE);
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return checksum;
        }
        checksum.crc64 =
            crc64_ecma_refl(checksum.crc64, reinterpret_cast<unsigned char*>(piece.get()),
                            static_cast<uint64_t>(got));
        checksum.size += got;
    }
}

std::optional<OptimizedGraphRecord> read_optimized_record(const QString& model_path) {
    QFile file(optimized_record_path(model_path));
    // A record is two short lines; anything much longer is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 256) {
        return std::nullopt;
    }
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    // Text that ends in a newline after two lines splits into three parts, the last one empty. Any
    // other count, or text after the last newline, is not a record.
    if (lines.size() != 3 || !lines[2].isEmpty()) {
        return std::nullopt;
    }
    const auto model = parse_line(lines[0], "model");
    const auto graph = parse_line(lines[1], "graph");
    if (!model || !graph) {
        return std::nullopt;
    }
    return OptimizedGraphRecord{*model, *graph};
}

void write_optimized_record(const QString& model_path, const OptimizedGraphRecord& record) {
    const QString path = optimized_record_path(model_path);
    PendingFile file(path);
    file.write(
        (record_line("model", record.model) + record_line("graph", record.graph)).toLatin1());
    file.publish_replacing(path, QString());
}

bool optimized_graph_matches(const QString& model_path, GraphCheck check) {
    const QFileInfo model(model_path);
    const QFileInfo graph(optimized_model_path(model_path));
    const std::optional<OptimizedGraphRecord> record = read_optimized_record(model_path);
    // A graph modified before the model is taken as made from an earlier model.
    if (!record || !graph.isFile() || graph.size() != record->graph.size ||
        model.size() != record->model.size || graph.lastModified() < model.lastModified()) {
        return false;
    }
    // AtLoad skips reading the model, so only Full compares the model's checksum.
    if (check == GraphCheck::Full && file_checksum(model_path) != record->model) {
        return false;
    }
    return file_checksum(graph.filePath()) == record->graph;
}

}  // namespace vexlora
