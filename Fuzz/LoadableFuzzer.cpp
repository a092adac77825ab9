#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/FileProvision/Zip/UnpackedFile.h"
#include "ZorvFileSystem/Serialization/AsyncLoadableManager.h"
#include "ZorvStandard/ByteReader.h"
#include "ZorvStandard/SystemHooks/HashFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <thread>

// The input is the 16-bit size of an index, that index, and the loadable "a". The loadable is loaded from its
// file and then by the index, each time with a request for all its chunks of a sensible size.

namespace Zorv::File {
namespace {

constexpr uint32 kLargestChunk = 1 << 18;

/// Serves the input's two files from memory, and eight bytes for any external chunk.
class InputProvider final : public IFileProvider {
public:
    IFile* Open(const char* path, const char*) override {
        const std::string_view name = path;
        if (!name.starts_with("data/")) {
            const std::span<const uint8> bytes = name == "index" ? index : loadable;
            return CreateUnpackedFile(path, {bytes.begin(), bytes.end()});
        }
        ZORV_ASSERT(!std_strstr(path, "/../") && !std_strstr(path, "\\..\\"));
        return CreateUnpackedFile(path, std::vector<uint8>(8));
    }
    int Access(const char*, FileAccessFlags) override { return 0; }
    FileIteratorBase* CreateIterator(const char*, IteratorFlags) override { return nullptr; }
    bool MountArchive(const char*) override { return false; }
    bool GetStatusFlag() override { return false; }

    std::span<const uint8> index;
    std::span<const uint8> loadable;
};

InputProvider gProvider;

void LoadAndRequest() {
    AsyncLoadable loadable;
    if (!loadable.Load("a"))
        return;
    char value[16];
    for (const LoadableTriple& triple : loadable.GetTables().triples) {
        if (const LoadableChunk* chunk = loadable.FindNamedChunk(value, sizeof value, triple.key))
            ZORV_ASSERT(loadable.FindChunkById(chunk->id));
    }
    for (const LoadablePair& pair : loadable.GetTables().pairs)
        std_strlcpy(value, sizeof value, loadable.FindPairValue(pair.key));
    for (const char* text : loadable.GetTables().strings)
        std_strlcpy(value, sizeof value, text);

    std::vector<std::unique_ptr<uint8[]>> buffers;
    std::vector<void*> destinations;
    for (uint32 i = 0; i < loadable.GetChunkCount(); ++i) {
        const uint32 size = loadable.GetChunk(i).size;
        destinations.push_back(buffers.emplace_back(size <= kLargestChunk ? new uint8[size] : nullptr).get());
    }
    loadable.RequestChunks(destinations.data(), loadable.GetChunkCount());
    // On a busy machine, yielding would give away a whole time slice.
    while (loadable.GetState() == AsyncLoadable::kChunksRequested)
        std::this_thread::sleep_for(std::chrono::microseconds(20));
}

/// Only a new manager has no index.
void ReplaceManager() {
    Singleton<AsyncLoadableManager>::Destroy();
    try {
        AsyncLoadableManager::GetInstance();
    } catch (const std::logic_error&) {
        AsyncLoadableManager::GetInstance();
    }
}

void Fuzz(const uint8* data, std::size_t size) {
    ByteReader input(data, size);
    gProvider.index = input.ReadBytes(input.Read<uint16>());
    gProvider.loadable = input.ReadBytes(input.Remaining());

    AsyncLoadableManager* manager = AsyncLoadableManager::GetInstance();
    manager->SetEnabled(true);
    LoadAndRequest();
    if (const auto index = LoadableIndex::Parse({gProvider.index.begin(), gProvider.index.end()}))
        index->FindChunks("a");

    // Starting a new manager's threads costs far more than all the rest, so only some inputs pay for it.
    if (FNV1aHash(data, static_cast<uint_size>(size), kFNVOffsetBasis) % 17 == 0 &&
        manager->LoadIndex("index")) {
        LoadAndRequest();
        ReplaceManager();
    }
}

} // namespace
} // namespace Zorv::File

void RegisterRequiredFileProviders() {
    Zorv::File::RegisterFileProvider(&Zorv::File::gProvider);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, std::size_t size) {
    Zorv::File::Fuzz(data, size);
    return 0;
}
