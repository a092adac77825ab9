/*
 * Loads a loadable's three name tables into blocks that stay in memory, and turns their entries
 * into structs of text pointers and numbers. A reader walks each block from its start and resolves
 * every text to a place in that same block. The first failure ends the reading, with the entries
 * read so far left in the vectors.
 */
#include "ZorvFileSystem/Serialization/LoadableTables.h"

#include "ZorvStandard/ByteReader.h"

#include <algorithm>

namespace Zorv::File {
namespace {

/// Reads the fields of a table's entries, one after the other.
class FieldReader {
public:
    // In a block without a NUL, npos + 1 gives 0, so every offset but 0 is refused.
    explicit FieldReader(std::string_view block)
        : mReader(block), mTexts(block.substr(0, block.rfind('\0') + 1)) {}

    bool Ok() const { return mReader.Ok() && mTextsOk; }

    uint32 ReadNumber() { return mReader.Read<uint32>(); }

    const char* ReadText() {
        const auto field = static_cast<int64>(mReader.Position());
        const auto offset = mReader.Read<int32>();
        if (offset == 0)
            return "";
        // An offset counts from its own field: a field at byte 8 with offset 24 names the text at
        // byte 32. A sum below zero becomes a huge unsigned number and fails the same comparison.
        mTextsOk = mTextsOk && static_cast<uint64>(field + offset) < mTexts.size();
        return mTextsOk ? &mTexts[field + offset] : "";
    }

private:
    ByteReader mReader;
    std::string_view mTexts; ///< The block up to its last NUL, so any text that starts here also ends here.
    bool mTextsOk = true;
};

} // namespace

bool LoadableTables::Read(IFile& file, const LoadableHeader& header) {
    const auto readTable = [&](const LoadableTableLocation& table, auto& entries, auto readEntry) {
        // When the outer vector grows, the inner ones move but keep their buffers, so texts of
        // earlier tables stay valid.
        std::vector<char>& block = mBlocks.emplace_back(table.size);
        if (!ReadBlock(file, table.offset, block.data(), table.size))
            return false;
        FieldReader fields({block.data(), block.size()});
        while (entries.size() < table.count && fields.Ok())
            entries.push_back(readEntry(fields));
        return fields.Ok();
    };
    // Members in braces are evaluated from left to right, so the key is read before the value.
    const auto readPair = [](FieldReader& fields) {
        return LoadablePair{fields.ReadText(), fields.ReadText()};
    };
    const auto readTriple = [](FieldReader& fields) {
        return LoadableTriple{fields.ReadText(), fields.ReadText(), fields.ReadNumber()};
    };
    const auto readString = [](FieldReader& fields) { return fields.ReadText(); };
    const auto hasValidChunk = [&](const LoadableTriple& triple) {
        return triple.chunkIndex < header.chunkCount || triple.chunkIndex == LoadableTriple::kNoChunk;
    };
    return readTable(header.pairs, pairs, readPair) && readTable(header.triples, triples, readTriple) &&
           readTable(header.strings, strings, readString) && std::ranges::all_of(triples, hasValidChunk);
}

} // namespace Zorv::File
