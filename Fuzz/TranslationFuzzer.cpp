/*
 * Feeds each input to Table::Merge twice, first over an empty table and then over one loaded from
 * a line of text, and checks after each merge that the table is still consistent.
 */
#include "ZorvLogging/Logger.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvText/Translation/Translation.h"

using Zorv::Translation::Table;

namespace {

/// A refused buffer changes nothing. Otherwise every key is found and the image loads again as it is.
void CheckMerge(Table table, const uint8* data, uint32 size) {
    const std::vector<char> before = table.GetBuffer();
    ZORV_ASSERT(table.Merge(data, size) || table.GetBuffer() == before);

    std::string value;
    for (Table::Iterator entry = table.Begin(); entry != table.End(); ++entry)
        ZORV_ASSERT(table.Find(entry.GetKey(), value));

    Table reloaded;
    ZORV_ASSERT(reloaded.Load(table.GetBuffer().data(), static_cast<uint32>(table.GetBuffer().size())));
    ZORV_ASSERT(reloaded.GetBuffer() == table.GetBuffer());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Zorv::Logger::SetGlobalLevel(Zorv::kLogAlways);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, std::size_t size) {
    Table table;
    // CheckMerge takes its table by value, so the merge works on a copy and this table is still
    // empty when the line is loaded below.
    CheckMerge(table, data, static_cast<uint32>(size));
    constexpr std::string_view kLine = R"(tr "a" = "first")";
    table.Load(kLine.data(), kLine.size());
    CheckMerge(table, data, static_cast<uint32>(size));
    return 0;
}
