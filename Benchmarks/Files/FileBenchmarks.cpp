/*
 * Times mounting archives, reading their entries, and reading loose and config files against
 * PhysicsFS, zlib and stdio. WriteAssets first writes one archive and the same texts as loose
 * files, and its list of items is then the common input of the reading contenders, which hold
 * references to it. PhysicsFS keeps one global search path, so a comparison mounts what it needs
 * and unmounts it again before the next one starts; its init and deinit enclose everything else.
 */
#include "Support/Scoreboard.h"
#include "Support/ZipBuilder.h"
#include "ZorvFileSystem/Config/Config.h"
#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/FileOperations/FileUtilities.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/File/TextFile.h"

#include <physfs.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace Zorv::Bench {
namespace {

using Testing::ZipItem;

// The titles below spell out this count and the entry size as text, so they have to change
// together.
constexpr int kEntryCount = 10'000;
constexpr uint32 kEntrySize = 4096;
constexpr char kArchive[] = "assets.zip";
constexpr char kLooseFolder[] = "loose";
constexpr char kConfigFolder[] = "settings";
constexpr char kSettings[] = "[S]\nk=1\n";
constexpr int kConfigCount = 1'000;

/// Lines of settings, which deflate to about a third.
std::string MakeText(std::mt19937& random) {
    constexpr const char* kWords[] = {"position", "radius", "damage", "texture",
                                      "cooldown", "speed",  "mesh",   "sound"};
    std::string text;
    while (text.size() < kEntrySize) {
        text += kWords[random() % std::size(kWords)];
        text += " = " + std::to_string(random() % 10'000) + '\n';
    }
    // The loop can run past the size by part of a line, so the last line may be cut. The exact
    // length lets a read of one block of kEntrySize succeed and fill the whole buffer.
    text.resize(kEntrySize);
    return text;
}

/// The entry's file name alone: the loose files lie side by side in one folder.
std::string LooseName(const std::string& name) {
    // "data/set001/asset00123.txt" gives "asset00123.txt". Without a slash, npos + 1 wraps to 0
    // and the name stays whole. The asset number runs on through all folders, so no two files
    // collide.
    return name.substr(name.rfind('/') + 1);
}

void WriteLooseFile(const std::string& name, const std::string& content) {
    const std::filesystem::path path = std::filesystem::path(kLooseFolder) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

/// An archive of the entries, and each of them as a loose file in kLooseFolder.
std::vector<ZipItem> WriteAssets() {
    // Default seeding gives the same texts in every run.
    std::mt19937 random;
    std::vector<ZipItem> items;
    Testing::ZipBuilder builder;
    for (int i = 0; i < kEntryCount; ++i) {
        const std::string text = MakeText(random);
        items.push_back(ZipItem::Deflated(StringPrintf("data/set%03d/asset%05d.txt", i / 100, i), text));
        builder.Add(items.back());
        WriteLooseFile(LooseName(items.back().name), text);
    }
    std::ofstream(kArchive) << builder.Build();
    return items;
}

Contender Mounting(const std::string& name, const std::string& archive) {
    // The path is captured by value because the caller's string may end before the body runs.
    return {name, [archive](benchmark::State& state) {
                for (auto _ : state) {
                    auto provider = std::make_unique<File::ZipFileProvider>();
                    ZORV_ASSERT(provider->MountArchive(archive.c_str()));
                    // Tearing the provider down is kept out of the time; only its creation and the
                    // mount count.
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
        // Needed in each turn: mounting an archive that is already mounted does nothing in
        // PhysicsFS and still succeeds, so later iterations would time an empty call.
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
                // A single check after the timed loop, so it costs the contenders nothing: the
                // buffer must still hold the content of the last entry.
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
        // The unique_ptr ends with the lambda, so destroying the file is timed too, like
        // PHYSFS_close on the other side.
        const std::unique_ptr<File::IFile> file(provider.Open(item.name.c_str(), "rb"));
        return file && file->Read(buffer, kEntrySize, 1) == 1;
    });

    z_stream stream{};
    // Negative window bits select raw deflate, the form used inside a zip entry, without zlib's
    // header and checksum.
    inflateInit2(&stream, -MAX_WBITS);
    const Contender bare = Reading("zlib in memory", items, [&](const ZipItem& item, uint8* buffer) {
        // Reuses the one stream, so that no entry pays for setting up and freeing an inflate
        // state.
        inflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(item.data.data()));
        stream.avail_in = item.compressedSize;
        stream.next_out = buffer;
        stream.avail_out = kEntrySize;
        // With Z_FINISH a single call has to finish the stream, which works because the buffer
        // holds the full 4096 bytes. Raw inflate verifies no checksum, hence the separate crc32.
        return inflate(&stream, Z_FINISH) == Z_STREAM_END && crc32(0, buffer, kEntrySize) == item.crc;
    });

    const std::string title = "Open and read 10,000 entries of 4 KiB";
    board.Compare(title, ours, Reading("PhysicsFS", items, ReadWithPhysicsFS), Target::SpeedAtLeast(1.5));
    board.Compare(title, ours, bare, Target::SpeedAtLeast(0.75));
    inflateEnd(&stream);
    PHYSFS_unmount(kArchive);
}

/// Ten times the entries may cost twice as much each, as the tables outgrow the caches. A quadratic step
/// would make it a hundredfold.
void CompareGrowth(Scoreboard& board, const std::string& title, int entriesPerFolder) {
    const auto mounting = [&](int count) {
        Testing::ZipBuilder builder;
        // With 100 entries to a folder, 50,000 entries make 500 folders; with one to a folder,
        // they make 50,000.
        for (int i = 0; i < count; ++i)
            builder.Add(
                ZipItem::Stored(StringPrintf("data/set%05d/asset%05d.txt", i / entriesPerFolder, i), "x"));
        // The count alone names the file, 50000.zip or 5000.zip, so the second CompareGrowth
        // overwrites the archives of the first, whose runs are over by then.
        const std::string archive = StringPrintf("%d.zip", count);
        std::ofstream(archive) << builder.Build();
        return Mounting(StringPrintf("%d entries", count), archive);
    };
    board.Compare(title, mounting(50'000), mounting(5'000), Target::CostAtMost(20));
}

/// The paths of the entries' loose files.
std::vector<std::string> LoosePaths(const std::vector<ZipItem>& items) {
    std::vector<std::string> paths;
    for (const ZipItem& item : items)
        paths.push_back(std::string(kLooseFolder) + '/' + LooseName(item.name));
    return paths;
}

/// Times `read` on all the files: it opens, reads and closes the one at a path, and tells whether it saw the
/// whole content.
template <typename Read>
Contender ReadingFiles(const std::string& name, const std::vector<std::string>& paths, Read read) {
    return {name, [&paths, read](benchmark::State& state) {
                for (auto _ : state) {
                    for (const std::string& path : paths)
                        ZORV_ASSERT(read(path));
                }
            }};
}

bool ReadWithStdio(const std::string& path) {
    uint8 buffer[kEntrySize];
    FILE* file = std::fopen(path.c_str(), "rb");
    const bool read = file && std::fread(buffer, kEntrySize, 1, file) == 1;
    // fclose runs before `read` is looked at, so the file is closed after a short read as well.
    return file && std::fclose(file) == 0 && read;
}

void CompareLooseReading(Scoreboard& board, const std::vector<ZipItem>& items) {
    const std::vector<std::string> paths = LoosePaths(items);
    const Contender ours = ReadingFiles("Zorv", paths, [](const std::string& path) {
        uint8 buffer[kEntrySize];
        const std::unique_ptr<File::IFile> file(File::OpenUnchecked(path.c_str(), "rb"));
        return file && file->Read(buffer, kEntrySize, 1) == 1;
    });
    const Contender stdio = ReadingFiles("fopen", paths, ReadWithStdio);

    ZORV_ASSERT(PHYSFS_mount(kLooseFolder, nullptr, 1));
    const std::string title = "Open and read 10,000 loose files of 4 KiB";
    board.Compare(title, ours,
                  ReadingFiles("PhysicsFS", paths,
                               [](const std::string& path) {
                                   uint8 buffer[kEntrySize];
                                   // The folder is mounted as the root, so its name must go.
                                   // sizeof counts the terminator, which makes up for the slash:
                                   // "loose/asset00123.txt" + 6 is "asset00123.txt".
                                   PHYSFS_File* file = PHYSFS_openRead(path.c_str() + sizeof kLooseFolder);
                                   return file && PHYSFS_readBytes(file, buffer, kEntrySize) == kEntrySize &&
                                          PHYSFS_close(file);
                               }),
                  Target::CostAtMost(1.1));
    PHYSFS_unmount(kLooseFolder);
    board.Compare(title, ours, stdio, Target::Reference());

    // Shared by all reads. As the size must be that of exactly one file, content appended to the
    // previous file's would fail the check.
    std::vector<uint8> bytes;
    board.Compare("ReadWholeFile of 10,000 files of 4 KiB",
                  ReadingFiles("Zorv", paths,
                               [&](const std::string& path) {
                                   return File::ReadWholeFile(path.c_str(), bytes) &&
                                          bytes.size() == kEntrySize;
                               }),
                  stdio, Target::Reference());
    board.Compare("TextFile::Open of 10,000 files of 4 KiB",
                  ReadingFiles("Zorv", paths,
                               [](const std::string& path) {
                                   return std::unique_ptr<const TextFile>(TextFile::Open(path.c_str())) !=
                                          nullptr;
                               }),
                  stdio, Target::Reference());

    std::vector<std::string> settings;
    for (int i = 0; i < kConfigCount; ++i) {
        settings.push_back(StringPrintf("%s/%04d.ini", kConfigFolder, i));
        std::filesystem::create_directories(kConfigFolder);
        std::ofstream(settings.back()) << kSettings;
    }
    board.Compare("Read 1,000 small config files anew",
                  ReadingFiles("Zorv", settings,
                               [](const std::string& path) {
                                   return GetConfigInt(path.c_str(), "S", "k", 0, true) == 1;
                               }),
                  ReadingFiles("fopen", settings,
                               [](const std::string& path) {
                                   // sizeof counts the terminator too, so the buffer has 9 bytes
                                   // for a file of 8. The read asks for one byte more than
                                   // expected and would notice a longer file.
                                   char buffer[sizeof kSettings];
                                   FILE* file = std::fopen(path.c_str(), "rb");
                                   const bool read = file && std::fread(buffer, 1, sizeof buffer, file) ==
                                                                 sizeof kSettings - 1;
                                   return file && std::fclose(file) == 0 && read;
                               }),
                  Target::Reference());
}

} // namespace

void RunComparisons(Scoreboard& board) {
    ZORV_ASSERT(PHYSFS_init(nullptr));
    // Besides returning the list, this leaves the archive and the loose folder on the disk, which
    // the calls below mount or read.
    const std::vector<ZipItem> items = WriteAssets();
    board.Compare("Mount 10,000 entries", Mounting("Zorv", kArchive), {"PhysicsFS", MountWithPhysicsFS},
                  Target::SpeedAtLeast(3));
    CompareReading(board, items);
    CompareGrowth(board, "Mount, 100 entries to a folder", 100);
    CompareGrowth(board, "Mount, a folder for each entry", 1);
    CompareLooseReading(board, items);
    PHYSFS_deinit();
}

} // namespace Zorv::Bench
