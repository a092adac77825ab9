#include "Support/Scoreboard.h"
#include "Support/ZipBuilder.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <physfs.h>

#include <fstream>
#include <random>

namespace Zorv::Bench {
namespace {

using Testing::ZipItem;

constexpr int kEntryCount = 10'000;
constexpr uint32 kEntrySize = 4096;
constexpr char kArchive[] = "assets.zip";

/// Lines of settings, which deflate to about a third.
std::string MakeText(std::mt19937& random) {
    constexpr const char* kWords[] = {"position", "radius", "damage", "texture",
                                      "cooldown", "speed",  "mesh",   "sound"};
    std::string text;
    while (text.size() < kEntrySize) {
        text += kWords[random() % std::size(kWords)];
        text += " = " + std::to_string(random() % 10'000) + '\n';
    }
    text.resize(kEntrySize);
    return text;
}

std::vector<ZipItem> WriteAssets() {
    std::mt19937 random;
    std::vector<ZipItem> items;
    Testing::ZipBuilder builder;
    for (int i = 0; i < kEntryCount; ++i) {
        items.push_back(
            ZipItem::Deflated(StringPrintf("data/set%03d/asset%05d.txt", i / 100, i), MakeText(random)));
        builder.Add(items.back());
    }
    std::ofstream(kArchive) << builder.Build();
    return items;
}

Contender Mounting(const std::string& name, const std::string& archive) {
    return {name, [archive](benchmark::State& state) {
                for (auto _ : state) {
                    auto provider = std::make_unique<File::ZipFileProvider>();
                    ZORV_ASSERT(provider->MountArchive(archive.c_str()));
                    state.PauseTiming();
                    provider.reset();
                    state.ResumeTiming();
                }
            }};
}

void MountWithPhysicsFS(benchmark::State& state) {
    for (auto _ : state) {
        ZORV_ASSERT(PHYSFS_mount(kArchive, nullptr, 1));
        state.PauseTiming();
        PHYSFS_unmount(kArchive);
        state.ResumeTiming();
    }
}

/// Times `read` on all entries; it puts an entry's content into the buffer.
template <typename Read>
Contender Reading(const std::string& name, const std::vector<ZipItem>& items, Read read) {
    return {name, [&items, read](benchmark::State& state) {
                uint8 buffer[kEntrySize];
                for (auto _ : state) {
                    for (const ZipItem& item : items)
                        ZORV_ASSERT(read(item, buffer));
                }
                ZORV_ASSERT(crc32(0, buffer, kEntrySize) == items.back().crc);
            }};
}

bool ReadWithPhysicsFS(const ZipItem& item, uint8* buffer) {
    PHYSFS_File* file = PHYSFS_openRead(item.name.c_str());
    return file && PHYSFS_readBytes(file, buffer, kEntrySize) == kEntrySize && PHYSFS_close(file);
}

void CompareReading(Scoreboard& board, const std::vector<ZipItem>& items) {
    File::ZipFileProvider provider;
    ZORV_ASSERT(provider.MountArchive(kArchive) && PHYSFS_mount(kArchive, nullptr, 1));
    const Contender ours = Reading("Zorv", items, [&](const ZipItem& item, uint8* buffer) {
        const std::unique_ptr<File::IFile> file(provider.Open(item.name.c_str(), "rb"));
        return file && file->Read(buffer, kEntrySize, 1) == 1;
    });

    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    const Contender bare = Reading("zlib in memory", items, [&](const ZipItem& item, uint8* buffer) {
        inflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(item.data.data()));
        stream.avail_in = item.compressedSize;
        stream.next_out = buffer;
        stream.avail_out = kEntrySize;
        return inflate(&stream, Z_FINISH) == Z_STREAM_END && crc32(0, buffer, kEntrySize) == item.crc;
    });

    const std::string title = "Open and read 10,000 entries of 4 KiB";
    board.Compare(title, ours, Reading("PhysicsFS", items, ReadWithPhysicsFS), Target::SpeedAtLeast(1.5));
    board.Compare(title, ours, bare, Target::SpeedAtLeast(0.75));
    inflateEnd(&stream);
}

/// Ten times the entries may cost twice as much each, as the tables outgrow the caches. A quadratic step
/// would make it a hundredfold.
void CompareGrowth(Scoreboard& board, const std::string& title, int entriesPerFolder) {
    const auto mounting = [&](int count) {
        Testing::ZipBuilder builder;
        for (int i = 0; i < count; ++i)
            builder.Add(
                ZipItem::Stored(StringPrintf("data/set%05d/asset%05d.txt", i / entriesPerFolder, i), "x"));
        const std::string archive = StringPrintf("%d.zip", count);
        std::ofstream(archive) << builder.Build();
        return Mounting(StringPrintf("%d entries", count), archive);
    };
    board.Compare(title, mounting(50'000), mounting(5'000), Target::CostAtMost(20));
}

} // namespace

void RunComparisons(Scoreboard& board) {
    ZORV_ASSERT(PHYSFS_init(nullptr));
    const std::vector<ZipItem> items = WriteAssets();
    board.Compare("Mount 10,000 entries", Mounting("Zorv", kArchive), {"PhysicsFS", MountWithPhysicsFS},
                  Target::SpeedAtLeast(3));
    CompareReading(board, items);
    CompareGrowth(board, "Mount, 100 entries to a folder", 100);
    CompareGrowth(board, "Mount, a folder for each entry", 1);
    PHYSFS_deinit();
}

} // namespace Zorv::Bench
