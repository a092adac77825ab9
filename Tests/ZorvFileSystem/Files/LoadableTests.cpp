/*
 * Tests the loading of chunked files from their bytes up: the Build functions lay out a loadable
 * or an index by hand, Write puts a loadable where the manager looks, and Request loads it and
 * hands over buffers for its chunks. The manager's threads fill these in the background, so a test
 * waits for the request to end and then compares state and bytes. The manager is a singleton that
 * the fixture destroys after each test, so that settings do not carry over. The last two tests
 * cover handlers chosen by chunk type and the allocation of chunk buffers.
 */
#include "Fixtures.h"
#include "Support/Allocations.h"
#include "Support/LogCapture.h"
#include "Support/ZipBuilder.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"
#include "ZorvFileSystem/Serialization/AsyncLoadableManager.h"
#include "ZorvFileSystem/Serialization/LoadableChunkDispatch.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <thread>

namespace Zorv::File {
namespace {

using namespace Testing;

// 20 filler bytes, three fields of four bytes and three table descriptions of 16 make 80. The
// offsets that BuildLoadable writes rest on this sum.
constexpr uint32 kHeaderSize = 80;
// Four bytes of type, seven fields of four and a last one of eight: 4 + 28 + 8 = 40.
constexpr uint32 kRecordSize = 40;
// Fills the destinations before a request, so that a test can tell delivered bytes from those
// never written.
constexpr char kUntouched = '#';

uint32 SizeOf(const std::string& bytes) {
    return static_cast<uint32>(bytes.size());
}

// `stored` is what lies in the file and `size` what the destination must hold. Nothing ties the
// two together, so a test can describe compressed, external and contradictory chunks.
struct Chunk {
    uint32 flags;
    std::string stored;
    uint32 size;
    std::string name = "chunk";
    // Goes into the record as it is, so it must have exactly four characters or the fields behind
    // it shift.
    std::string type = "DATA";
};

Chunk Direct(const std::string& content, const char* type = "DATA") {
    return {0, content, SizeOf(content), "chunk", type};
}
// A `size` equal to the stored length makes the loader take the bytes as they are instead of
// inflating them.
Chunk Streamed(const std::string& stored, uint32 size) {
    return {kChunkStreamed, stored, size};
}
Chunk External(const std::string& name, uint32 size) {
    return {kChunkExternal, "", size, name};
}

/// The entries of a name table: their texts, of which null is none, and for a triple the chunk's index.
using Table = std::vector<std::pair<std::vector<const char*>, std::optional<uint32>>>;

// Puts the entries first and the texts behind them. An offset counts from its own position: for
// the single entry "k", "v" the entries take 8 bytes, so the first offset is 8 + 0 - 0 = 8 and the
// second, at byte 4 with two bytes already in the pool, is 8 + 2 - 4 = 6.
std::string BuildTable(const Table& table) {
    std::size_t entriesSize = 0;
    for (const auto& [texts, number] : table)
        entriesSize += 4 * (texts.size() + number.has_value());
    std::string entries, pool;
    for (const auto& [texts, number] : table) {
        for (const char* text : texts) {
            // The sum is computed before anything is appended, so entries.size() is the position
            // of this very offset.
            entries += Pack(static_cast<int32>(text ? entriesSize + pool.size() - entries.size() : 0));
            pool += text ? text + std::string(1, '\0') : "";
        }
        entries += number ? Pack(*number) : "";
    }
    return entries + pool;
}

/// The chunks get the ids 100, 101 and so on. The three tables come last.
std::string BuildLoadable(const std::vector<Chunk>& chunks, const std::array<Table, 3>& tables = {}) {
    const auto count = static_cast<uint32>(chunks.size());
    std::string header = std::string(20, '?') + Pack(kHeaderSize, count, 0u), records, body;
    // Returns where the bytes begin in the finished file. That is known before the records are
    // complete, because `count` fixes their length: with one chunk the body starts at 80 + 40 =
    // 120.
    const auto append = [&](const std::string& bytes) {
        body += bytes;
        return kHeaderSize + count * kRecordSize + SizeOf(body) - SizeOf(bytes);
    };
    for (uint32 id = 100; const Chunk& chunk : chunks) {
        // Appended in a statement of its own, since two appends among the arguments of one call
        // would run in an unspecified order.
        const uint32 name = append(chunk.name);
        records += chunk.type + Pack(id++, SizeOf(chunk.stored), chunk.size, chunk.flags,
                                     append(chunk.stored), name, SizeOf(chunk.name), uint64{});
    }
    for (const Table& table : tables) {
        const std::string bytes = BuildTable(table);
        header += Pack(append(bytes), SizeOf(bytes), static_cast<uint32>(table.size()), 0u);
    }
    return header + records + body;
}

/// An index of three loadables, of which "maps/one" has one chunk.
std::string BuildIndex(uint32 chunkSize) {
    constexpr uint32 kHashOfMapsOne = 0xB9ECA3D9;
    // Three entries of 16 bytes start at byte 20, sorted by hash, and the chunk follows them.
    // Offsets count from their own field: the 4 at byte 16 leads to 20, and the 24 at byte 44
    // leads to the chunk at 68.
    return std::string(12, '?') + Pack(3, 4) + Pack(1u, 0u, 0, 0u) + Pack(kHashOfMapsOne, 1u, 24, 0u) +
           Pack(UINT32_MAX, 0u, 0, 0u) + "DATA" + Pack(100u, chunkSize);
}

/// A loadable with a destination of the exact size for each chunk.
struct Request {
    explicit Request(const char* name, int skippedChunk = -1) {
        EXPECT_TRUE(loadable.Load(name));
        std::vector<void*> destinations;
        for (int i = 0; i < static_cast<int>(loadable.GetChunkCount()); ++i) {
            data.emplace_back(loadable.GetChunk(i).size, kUntouched);
            destinations.push_back(i != skippedChunk ? data.back().data() : nullptr);
        }
        loadable.RequestChunks(destinations.data(), loadable.GetChunkCount());
    }
    // The manager's threads may write into `data` until the request has ended, so the strings must
    // live that long, even when a test leaves early on a failed assertion.
    ~Request() { Await(); }

    // A request ends in state 3 when all that it asked for was delivered and in 4 when something
    // was not.
    uint32 Await() const {
        EXPECT_TRUE(Eventually([&] { return loadable.GetState() != AsyncLoadable::kChunksRequested; }));
        return loadable.GetState();
    }

    AsyncLoadable loadable;
    // A deque, because pointers into the strings are taken while it grows. A growing vector would
    // move the strings, and the bytes of a short one lie inside the string object.
    std::deque<std::string> data;
};

/// Gives each test a new manager.
class Loadables : public testing::Test {
protected:
    Loadables() { mManager->SetEnabled(true); }
    ~Loadables() override {
        Singleton<AsyncLoadableManager>::Destroy();
        // The first call after Destroy throws and the one after it creates a new instance. Without
        // this call the throw would hit `mManager` of the next test.
        EXPECT_THROW(AsyncLoadableManager::GetInstance(), std::logic_error);
    }

    static void Write(const std::string& name, const std::string& bytes) {
        WriteFile("Content/loadable/" + name, bytes);
    }

    /// Has the read thread call `action` at each external chunk, which it then finds by its bare name.
    void AtExternalChunks(std::function<void()> action) {
        // Static, because the hook captures nothing and reaches the action only this way.
        static std::function<void()> stored;
        stored = std::move(action);
        mManager->SetPathHook([](const char* name, char* out, uint_size size) {
            stored();
            std::snprintf(out, size, "%s", name);
        });
    }

    AsyncLoadableManager* const mManager = AsyncLoadableManager::GetInstance();
};

TEST_F(Loadables, StatesFollowTheCallersSteps) {
    WriteFile("root/loadable/void", BuildLoadable({}));
    WriteFile("root/loadable/one", BuildLoadable({Direct("x")}));
    AsyncLoadable loadable;
    mManager->SetEnabled(false);
    EXPECT_FALSE(loadable.Load("one"));
    EXPECT_EQ(loadable.GetState(), 0u);

    mManager->SetEnabled(true);
    // The file lies below root/, while the manager still looks below Content/.
    EXPECT_FALSE(loadable.Load("one"));
    EXPECT_EQ(loadable.GetState(), 5u);

    mManager->SetContentRoot("root/");
    char path[16];
    EXPECT_TRUE(mManager->GetLoadableDirectory(path, sizeof path) && path == std::string("root/loadable"));
    EXPECT_TRUE(mManager->GetBuiltDirectory(path, sizeof path) && path == std::string("root/built"));
    for (const auto& [name, state] : {std::pair("one", 4u), {"void", 3u}}) {
        EXPECT_TRUE(loadable.Load(name));
        EXPECT_EQ(loadable.GetState(), 1u);
        // Passing no destinations fits "void", which has no chunks and ends at once in 3. "one"
        // has a chunk, so the count is wrong and the state is 4.
        loadable.RequestChunks(nullptr, 0);
        EXPECT_EQ(loadable.GetState(), state);
    }
}

TEST_F(Loadables, ChunksAndNamesCanBeLookedUp) {
    const Table pairs = {{{"key", "first"}, {}}, {{"key", "second"}, {}}, {{"bare", nullptr}, {}}};
    const Table triples = {{{"skin", "early"}, 0}, {{"SKIN", "latest"}, 2}, {{"skin", "none"}, UINT32_MAX}};
    const Table strings = {{{"tag"}, {}}, {{nullptr}, {}}};
    Write("a", BuildLoadable({Direct("1", "MESH"), Direct("22", "TEXR"), Direct("333", "MESH")},
                             {pairs, triples, strings}));
    AsyncLoadable loadable;
    ASSERT_TRUE(loadable.Load("a"));

    constexpr uint32 kMesh = 0x4D455348;
    EXPECT_EQ(loadable.CountChunks(kMesh), 2u);
    EXPECT_EQ(loadable.FindChunk(ChunkType("TEXR")), 1);
    EXPECT_EQ(loadable.FindChunkFrom(kMesh, 1), 2);
    EXPECT_EQ(loadable.FindChunkFrom(kMesh, 3), -1);
    EXPECT_EQ(loadable.FindChunkById(101), &loadable.GetChunk(1));
    EXPECT_EQ(loadable.FindChunkById(7), nullptr);
    EXPECT_EQ(loadable.GetChunkSlot(2).index, 2u);

    char value[5];
    // Case is ignored and the last entry with a chunk wins: the third has the index UINT32_MAX,
    // which is no chunk, so the second gives chunk 2. Its value "latest" is cut to the four
    // characters that fit before the terminator.
    EXPECT_EQ(loadable.FindNamedChunk(value, sizeof value, "Skin"), &loadable.GetChunk(2));
    EXPECT_STREQ(value, "late");
    EXPECT_EQ(loadable.FindNamedChunk(nullptr, 0, "key"), nullptr);
    // Pairs follow other rules: the first match wins, case counts, and a null value reads as an
    // empty text.
    EXPECT_STREQ(loadable.FindPairValue("key"), "first");
    EXPECT_STREQ(loadable.FindPairValue("bare"), "");
    EXPECT_EQ(loadable.FindPairValue("KEY"), nullptr);
    EXPECT_THAT(loadable.GetTables().strings, ElementsAre(testing::StrEq("tag"), testing::StrEq("")));
}

TEST_F(Loadables, EveryKindOfChunkReachesItsDestination) {
    // More pieces than the pool has buffers; and the stream of the noise is longer than the noise.
    const std::string text = RandomBytes(1'500'000, 4), noise = RandomBytes(200'000);
    WriteFile("data/sub/x..y", "external");
    Write("a", BuildLoadable({Direct("direct"), Streamed(ZlibStream(text), SizeOf(text)),
                              Streamed(ZlibStream("skipped"), 7), Streamed(noise, SizeOf(noise)),
                              External("sub/x..y", 8), Streamed(ZlibStream(noise), SizeOf(noise)),
                              Streamed("", 0)}));
    // Chunk 2 gets no destination, so its buffer keeps its seven fill characters and its slot
    // stays blank.
    const Request request("a", 2);
    ASSERT_EQ(request.Await(), 3u);
    EXPECT_TRUE(request.data ==
                (std::deque<std::string>{"direct", text, "#######", noise, "external", noise, ""}));

    for (const auto& [index, flags, name] :
         {std::tuple(1, 1u, "chunk"), {2, 0u, ""}, {4, 0x80000000u, "sub/x..y"}}) {
        EXPECT_EQ(request.loadable.GetChunkSlot(index).flags, flags);
        EXPECT_EQ(request.loadable.GetChunkSlot(index).name, name);
    }
}

TEST_F(Loadables, AChunkThatIsNotDeliveredFailsTheRequest) {
    WriteFile("data/five", "12345");
    WriteFile("secret", "12345");
    const std::string text = RandomBytes(400'000, 4), stream = ZlibStream(text);
    const uint32 size = SizeOf(text);
    // The two cases with "secret" name an existing file of the right length, so that only the path
    // can be the reason for the refusal.
    const std::pair<const char*, Chunk> cases[] = {
        {"missing file", External("missing", 5)},
        {"file too long", External("five", 4)},
        {"file too short", External("five", 6)},
        {"parent folder", External("../secret", 5)},
        {"parent folder by backslashes", External(".\\..\\secret", 5)},
        {"stored size above the size", {0, text, size - 1}},
        {"no stream", Streamed("", 5)},
        {"bad start", Streamed(Patched(stream, 0, 'X'), size)},
        {"bad checksum", Streamed(Patched(stream, stream.size() - 4, 0u), size)},
        {"cut stream", Streamed(stream.substr(0, stream.size() - 1), size)},
        {"bytes after the stream", Streamed(stream + "x", size)},
        {"stream gives too much", Streamed(stream, size - 1)},
        {"stream gives too little", Streamed(stream, size + 1)},
    };
    for (const auto& [what, chunk] : cases) {
        Write("a", BuildLoadable({chunk, Streamed(ZlibStream("next"), 4)}));
        const Request request("a");
        EXPECT_EQ(request.Await(), 4u) << what;
        // A bad chunk fails the request as a whole, but the chunk behind it is still delivered.
        EXPECT_EQ(request.data[1], "next") << what;
        // Inflating may leave part of its output behind, so nothing is asked of a streamed chunk
        // here. The other kinds must fail before they write a byte.
        if (chunk.flags != kChunkStreamed) {
            EXPECT_TRUE(request.data[0] == std::string(chunk.size, kUntouched)) << what;
        }
    }
}

TEST_F(Loadables, AShortReadFailsAndLosesNoBuffer) {
    WriteFile("x", "x");
    // Load has checked the sizes against the full file by the time the reader gets here. Cutting
    // the file now makes the read of the 200,000 bytes that follow come up short.
    AtExternalChunks([] { std::filesystem::resize_file("Content/loadable/a", 100'000); });
    const std::string noise = RandomBytes(200'000);
    // One direct chunk, then five that are flagged as streamed. Were a buffer lost with each
    // failure, the pool would shrink from round to round.
    for (const uint32 flags : {0, 1, 1, 1, 1, 1}) {
        Write("a", BuildLoadable({External("x", 1), {flags, noise, SizeOf(noise)}}));
        ASSERT_EQ(Request("a").Await(), 4u);
    }
}

TEST_F(Loadables, ATruncatedOrInconsistentFileDoesNotLoad) {
    const std::string whole =
        BuildLoadable({Direct("data")}, {Table{{{"k", "v"}, {}}}, {{{"k", "v"}, 0}}, {{{"s"}, {}}}});
    // The table of strings takes 4 bytes of offset and 2 of text, the triples 12 bytes of entry
    // and 4 of text.
    const std::size_t strings = whole.size() - 6, triples = strings - 16;
    // In turn: the last text loses its terminator, its offset points just past the end, then to
    // before the table, and a triple names chunk 1 where there is only chunk 0.
    std::vector<std::string> damaged = {Patched(whole, whole.size() - 1, 'x'), Patched(whole, strings, 6),
                                        Patched(whole, strings, -1), Patched(whole, triples + 8, 1u)};
    // Each offset, size and count of the header and the record.
    for (const std::size_t field : {20, 24, 32, 36, 40, 48, 52, 56, 64, 68, 72, 88, 100, 104, 108}) {
        // The file has 163 bytes, so 1000 lies beyond it. 0x20000000 catches products that wrap:
        // times the 40 bytes of a record it is 5 * 2^32, which is 0 in 32 bits. UINT32_MAX does
        // the same for sums of offset and size.
        for (const uint32 value : {1000u, 0x20000000u, UINT32_MAX})
            damaged.push_back(Patched(whole, field, value));
    }
    for (std::size_t length = 0; length < whole.size(); ++length)
        damaged.push_back(whole.substr(0, length));

    AsyncLoadable loadable;
    Write("whole", whole);
    for (const std::string& bytes : damaged) {
        Write("damaged", bytes);
        // Loading a good file first fills the object, so the checks below show that a failed Load
        // also clears what was there.
        ASSERT_TRUE(loadable.Load("whole"));
        EXPECT_FALSE(loadable.Load("damaged")) << "case " << &bytes - damaged.data();
        EXPECT_EQ(loadable.GetState(), 4u);
        EXPECT_EQ(loadable.GetChunkCount(), 0u);
        EXPECT_EQ(loadable.FindPairValue("k"), nullptr);
    }
}

TEST_F(Loadables, AnIndexStandsInForTheHeader) {
    WriteFile("index", BuildIndex(4));
    Write("unlisted", BuildLoadable({}));
    ASSERT_TRUE(mManager->LoadIndex("index") && mManager->IsIndexLoaded());

    AsyncLoadable loadable;
    // There is no such file yet, so the chunk comes from the index alone. The lookup ignores case
    // and the direction of slashes.
    ASSERT_TRUE(loadable.Load("Maps\\ONE"));
    EXPECT_EQ(loadable.FindChunk(ChunkType("DATA")), 0);
    // With an index loaded, a name that it lacks counts as missing although the file exists.
    EXPECT_FALSE(loadable.Load("unlisted"));
    EXPECT_EQ(loadable.GetState(), 5u);

    EXPECT_EQ(Request("maps/one").Await(), 4u) << "There is no file";
    // The index promises one DATA chunk of 4 bytes. Load goes by that promise, and a file that
    // differs in size, type or number of chunks fails once it is read.
    const std::pair<std::vector<Chunk>, uint32> files[] = {{{Direct("data")}, 3},
                                                           {{Direct(RandomBytes(999))}, 4},
                                                           {{Direct("data", "MESH")}, 4},
                                                           {{Direct("data"), Direct("more")}, 4},
                                                           {{}, 4}};
    for (const auto& [chunks, state] : files) {
        Write("maps/one", BuildLoadable(chunks));
        const Request request("maps/one");
        EXPECT_EQ(request.Await(), state);
        EXPECT_EQ(request.data[0], state == 3 ? "data" : "####");
    }
}

TEST_F(Loadables, ADamagedIndexIsRefused) {
    const std::string whole = BuildIndex(4);
    std::vector<std::string> damaged = {Patched(whole, 20, UINT32_MAX)}; // Out of order.
    // Bytes 12 and 16 hold the number of entries and their offset, 40 and 44 the chunk count and
    // offset of the second entry. 0x10000000 entries of 16 bytes make 2^32, which is 0 in 32 bits.
    for (const std::size_t field : {12, 16, 40, 44}) {
        for (const int32 value : {-100, 100, 0x10000000, INT32_MAX})
            damaged.push_back(Patched(whole, field, value));
    }
    for (std::size_t length = 0; length < whole.size(); ++length)
        damaged.push_back(whole.substr(0, length));
    for (const std::string& bytes : damaged) {
        WriteFile("index", bytes);
        EXPECT_FALSE(mManager->LoadIndex("index")) << "case " << &bytes - damaged.data();
    }
    EXPECT_FALSE(mManager->LoadIndex("missing") || mManager->IsIndexLoaded());
}

TEST_F(Loadables, CallersAndTheReadThreadShareAnArchive) {
    constexpr int kCount = 40;
    // Gives the same bytes whenever it is called with the same number, and a length that differs
    // between numbers, so that a mix-up shows.
    const auto contentOf = [](int number) { return RandomBytes(20'000 + number, 8); };
    ZipBuilder builder;
    for (int i = 0; i < kCount; ++i) {
        const std::string name = std::to_string(i), content = contentOf(i);
        builder.Add(ZipItem::Deflated("data/" + name, content));
        builder.Add(ZipItem::Deflated("Content/loadable/" + name,
                                      BuildLoadable({External(name, SizeOf(content)),
                                                     Streamed(ZlibStream(content), SizeOf(content))})));
    }
    WriteFile("a.zip", builder.Build());
    ZipFileProvider zip;
    const ProviderScope scope{&zip};
    ASSERT_TRUE(MountArchive("a.zip"));

    // Makes all 40 requests before it awaits the first, so that Load calls overlap with the
    // background reads of the same archive.
    const auto loadAll = [&] {
        std::deque<Request> requests;
        for (int i = 0; i < kCount; ++i)
            requests.emplace_back(std::to_string(i).c_str());
        for (int i = 0; i < kCount; ++i) {
            EXPECT_EQ(requests[i].Await(), 3u);
            EXPECT_TRUE(requests[i].data == std::deque(2, contentOf(i))) << i;
        }
    };
    // Joined on leaving the test, before `scope` and `zip`, which were declared earlier, are
    // destroyed.
    const std::jthread other(loadAll);
    loadAll();
}

TEST_F(Loadables, StoppingEndsAReaderThatNeedsBuffersAndFailsWhatIsLeft) {
    const auto isRunning = [](const char* thread) { return CountThreads(thread) > 0; };
    // Both threads must have started, or the hook below would take a LoadableDecmp that is yet to
    // start for one that has ended.
    ASSERT_TRUE(Eventually([&] { return isRunning("LoadableRead") && isRunning("LoadableDecmp"); }));

    // The reader is held until nobody is left to return its buffers.
    std::atomic<bool> held = false;
    AtExternalChunks([&] {
        held = true;
        EXPECT_TRUE(Eventually([&] { return !isRunning("LoadableDecmp"); }));
    });
    WriteFile("x", "x");
    Write("long", BuildLoadable({External("x", 1), Streamed(RandomBytes(600'000), 600'000)}));
    Write("short", BuildLoadable({Direct("x")}));
    // "long" comes first and holds the reader in the hook, so "short" is still queued when Stop is
    // called.
    const Request running("long"), queued("short");
    ASSERT_TRUE(Eventually([&] { return held.load(); }));
    EXPECT_EQ(running.loadable.GetState(), 2u);

    // Stop has to end LoadableDecmp while the reader is still in the hook, which waits for just
    // that. The reader then goes on to 600,000 bytes for which no buffers come back, and has to
    // give up.
    mManager->Stop();
    EXPECT_EQ(running.loadable.GetState(), 4u);
    EXPECT_EQ(queued.loadable.GetState(), 4u);
    // Read without Await: after Stop a request fails within the call that makes it.
    EXPECT_EQ(Request("short").loadable.GetState(), 4u);
    EXPECT_TRUE(Eventually([&] { return !isRunning("LoadableRead"); }));
}

TEST(ChunkDispatch, CallsTheLatestHandlersOfTheType) {
    using Dispatcher = ChunkDispatchManager;
    LoadableChunk mesh{.id = 7}, other;
    std::memcpy(&mesh.type, "MESH", 4);
    EXPECT_EQ(Dispatcher::Dispatch(mesh), 0u);

    Dispatcher::InitDispatchManager();
    // The second call dies in a child process, so the manager made above remains for the lines
    // below.
    EXPECT_DEATH(Dispatcher::InitDispatchManager(), "mTheDispatchManager == __null");
    static std::string flags;
    Dispatcher::RegisterHandler(
        ChunkType("MESH"), [](const LoadableChunk&) { return 1u; }, nullptr);
    // Replaces both handlers of the first registration, of which the second was null.
    Dispatcher::RegisterHandler(
        ChunkType("MESH"), [](const LoadableChunk& chunk) { return chunk.id; },
        [](const LoadableChunk&, bool flag) { flags += flag ? 'y' : 'n'; });

    EXPECT_EQ(Dispatcher::Dispatch(mesh), 7u);
    EXPECT_EQ(Dispatcher::Dispatch(other), 0u);
    // The result tells whether a handler was called. The left call runs first, which gives "yn".
    EXPECT_TRUE(Dispatcher::DispatchWithFlag(mesh, true) && Dispatcher::DispatchWithFlag(mesh, false));
    EXPECT_FALSE(Dispatcher::DispatchWithFlag(other, true));
    EXPECT_EQ(flags, "yn");
}

TEST(ChunkDispatch, AFailedAllocationIsLogged) {
    LogCapture log("#L|#G|#M");
    AllocationWatch watch;
    // The limit itself still succeeds and one byte more fails, which the two calls below rely on.
    watch.sizeLimit = 500'000;
    void* buffer = ChunkDispatchManager::AllocateChunkBuffer({.size = 500'000});
    EXPECT_NE(buffer, nullptr);
    ChunkDispatchManager::FreeChunkBuffer(buffer);
    EXPECT_EQ(ChunkDispatchManager::AllocateChunkBuffer({.id = 0xAB, .size = 500'001}), nullptr);
    EXPECT_EQ(log.TakeText(),
              " ERROR|DBG;MEM|Failed to allocate 500001 byte chunk loading buffer for '0x000000AB'\n");
}

} // namespace
} // namespace Zorv::File
