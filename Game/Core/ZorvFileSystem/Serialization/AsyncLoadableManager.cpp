/*
 * Moves requested chunks from disk to their destinations with two threads that are joined by
 * queues. The read thread reads plain and external chunks directly, and cuts streamed ones into
 * pieces that travel in shared buffers to the decompress thread, which gives each buffer back.
 * When a job has streamed, a final job follows its pieces through the same queue, so the loadable
 * completes only after the last of them. A stop signal at the front of a queue wakes the thread
 * that waits there, and jobs left behind are completed as failed.
 */
#include "ZorvFileSystem/Serialization/AsyncLoadableManager.h"

#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/FileOperations/SparseFileProvider.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <zlib.h>

namespace Zorv::File {
namespace {

constexpr int kStopLimitMs = 5000;
constexpr char kLoadableFolder[] = "loadable";
constexpr char kBuiltFolder[] = "built";

/// The next item, or null at a stop signal. The signal stays in front, for whoever asks next.
template <typename Item>
Item WaitForItem(AsyncLoadableManager::Queue<Item>& queue) {
    auto popped = queue.Pop(kWaitForever);
    // The outer Either tells whether the pop gave anything, the inner one whether that was an item
    // or a stop signal.
    if (popped.IsRight() && popped.Right().IsRight())
        return std::move(popped.Right().Right());
    queue.PushFront(AsyncLoadableManager::StopSignal{});
    return nullptr;
}

/// The next item that is queued already, or null. Stop signals are dropped.
template <typename Item>
Item TakeQueuedItem(AsyncLoadableManager::Queue<Item>& queue) {
    // Loops past stop signals, because Stop puts them in front of the jobs that still have to be
    // failed.
    for (;;) {
        auto popped = queue.Pop(0);
        if (popped.IsLeft())
            return nullptr;
        if (popped.Right().IsRight())
            return std::move(popped.Right().Right());
    }
}

/// Puts a piece of a streamed chunk at the chunk's destination.
bool Deliver(const AsyncLoadableDecompressJob& piece) {
    const LoadableChunk& chunk = piece.readJob->loadable->GetChunk(piece.chunkIndex);
    // Equal sizes mean that the bytes are stored as they are, so each piece is copied to its own
    // offset and needs no inflater.
    if (piece.storedSize == chunk.size) {
        std::memcpy(static_cast<uint8*>(chunk.destination) + piece.offset, piece.buffer->data(),
                    piece.length);
        return true;
    }

    std::optional<Inflater>& inflater = piece.readJob->inflater;
    // The first piece starts a new inflater and drops that of the chunk before, even one that was
    // abandoned halfway. One per job is enough, because the pieces of a chunk are queued in order
    // and before those of the next chunk.
    if (piece.offset == 0)
        inflater.emplace(Inflater::Wrapper::Zlib, chunk.destination, chunk.size);
    const bool isLast = piece.offset + piece.length == piece.storedSize;
    const int result = inflater->Feed({piece.buffer->data(), piece.length}, isLast);
    // In the middle of a chunk only Z_OK will do: a stream that ends before its last piece is as
    // wrong as one that gives an error.
    if (!isLast)
        return result == Z_OK;
    // The last piece must end the stream, fill the destination exactly and use up the stored
    // bytes. Output that is too short or data left over fails the chunk.
    return result == Z_STREAM_END && inflater->GetProduced() == chunk.size &&
           inflater->GetConsumed() == piece.storedSize;
}

} // namespace

AsyncLoadableManager* AsyncLoadableManager::GetInstance() {
    return Singleton<AsyncLoadableManager>::Get();
}

AsyncLoadableManager::AsyncLoadableManager() {
    // Exit destroys the youngest first, and the read thread uses the providers until it has stopped.
    SparseFileProvider::GetInstance();
    ZipFileProvider::GetInstance();

    for (AsyncLoadableBuffer& buffer : mBuffers)
        mFreeBuffers.Push(&buffer);
    const ThreadEntry read = [](void* self) { static_cast<AsyncLoadableManager*>(self)->RunReadThread(); };
    const ThreadEntry decompress = [](void* self) {
        static_cast<AsyncLoadableManager*>(self)->RunDecompressThread();
    };
    mReadThread.reset(threadCreate(read, this, ThreadParams("LoadableRead")));
    mDecompressThread.reset(threadCreate(decompress, this, ThreadParams("LoadableDecmp")));
    // With a thread missing, a queued job might never end. Stopping at once makes later requests
    // fail instead of waiting.
    if (!mReadThread || !mDecompressThread)
        Stop();
}

AsyncLoadableManager::~AsyncLoadableManager() {
    Stop();
    // A reader that is stuck in a file must not wake up to find the queues gone.
    if (threadTerminate(mReadThread.get()) == kThreadSuccess)
        threadTimedJoin(mReadThread.get(), kStopLimitMs);
    // Does the work that Stop leaves undone when a thread outlasts its limit; after a complete
    // Stop the queues are already empty.
    FailQueuedJobs();
}

void AsyncLoadableManager::SetContentRoot(const char* root) {
    mContentRoot = OrEmpty(root);
}

bool AsyncLoadableManager::MakeChunkPath(const char* chunkName, char* out, uint_size size) const {
    if (!mPathHook)
        return CopyWhole(out, size, std::string("data/") + OrEmpty(chunkName));
    // Empties the buffer first, so that a hook which writes nothing leaves an empty path, which
    // counts as a refusal below.
    if (!CopyWhole(out, size, ""))
        return false;
    mPathHook(chunkName, out, size);
    return *out != '\0';
}

bool AsyncLoadableManager::GetLoadableDirectory(char* out, int size) const {
    // A negative size becomes 0 here instead of turning into a huge unsigned one.
    return CopyWhole(out, std::max(size, 0), mContentRoot + kLoadableFolder);
}

bool AsyncLoadableManager::GetBuiltDirectory(char* out, int size) const {
    return CopyWhole(out, std::max(size, 0), mContentRoot + kBuiltFolder);
}

std::string AsyncLoadableManager::GetLoadablePath(const std::string& name) const {
    return mContentRoot + kLoadableFolder + '/' + name;
}

bool AsyncLoadableManager::LoadIndex(const char* path) {
    const std::unique_ptr<IFile> file(OpenUnchecked(path, "rb"));
    if (!file || !file->IsOpen())
        return false;
    std::vector<uint8> image(file->GetSize());
    if (!ReadBlock(*file, 0, image.data(), file->GetSize()))
        return false;
    std::optional<LoadableIndex> index = LoadableIndex::Parse(std::move(image));
    if (!index)
        return false;
    mIndex = std::move(index);
    return true;
}

void AsyncLoadableManager::Stop() {
    {
        const std::scoped_lock lock(mStopMutex);
        // Set before the signals go out. A request that took the lock earlier has its job in the
        // queue, to be run or failed; a later one sees the flag.
        mStopped = true;
    }
    // In front of the waiting jobs, so the thread ends after the job in hand and does not work
    // through the rest.
    mReadJobs.PushFront(StopSignal{});
    mDecompressJobs.PushFront(StopSignal{});
    // The reader may be waiting for a buffer that will never be returned.
    mFreeBuffers.PushFront(StopSignal{});
    threadTimedJoin(mReadThread.get(), kStopLimitMs);
    threadTimedJoin(mDecompressThread.get(), kStopLimitMs);
    // Drained only when neither thread runs: a live one could still queue pieces, or be using a
    // read job that would be freed here.
    if (!threadIsValid(mReadThread.get()) && !threadIsValid(mDecompressThread.get()))
        FailQueuedJobs();
}

void AsyncLoadableManager::FailQueuedJobs() {
    while (auto job = TakeQueuedItem(mReadJobs))
        FinishJob(std::move(job), false);
    while (const auto job = TakeQueuedItem(mDecompressJobs)) {
        // Pieces only borrow the read job. Completing it for a piece as well would free it more
        // than once.
        if (job->isFinal)
            FinishJob(std::unique_ptr<AsyncLoadableReadFileJob>(job->readJob), false);
    }
}

void AsyncLoadableManager::QueueReadJob(AsyncLoadable* loadable) {
    // Held across both the test and the push, so that Stop cannot set the flag and drain the queue
    // between them.
    const std::scoped_lock lock(mStopMutex);
    if (mStopped)
        loadable->Complete(false);
    else
        mReadJobs.Push(std::make_unique<AsyncLoadableReadFileJob>(loadable));
}

void AsyncLoadableManager::QueueDecompressJob(std::unique_ptr<AsyncLoadableDecompressJob> job) {
    mDecompressJobs.Push(std::move(job));
}

void AsyncLoadableManager::FinishJob(std::unique_ptr<AsyncLoadableReadFileJob> job, bool ok) {
    // The owner may destroy the loadable as soon as its state is final, so this is the last use of
    // it. The job is freed on return.
    job->loadable->Complete(ok);
}

void AsyncLoadableManager::RunReadThread() {
    while (auto job = WaitForItem(mReadJobs)) {
        // After an exception, pieces may be on their way.
        bool streamed = true;
        try {
            streamed = ReadChunks(*job);
        } catch (const std::exception&) {
            // The exception costs this job alone, and the thread goes on to the next.
            job->failed = true;
        }

        // Pieces under way still point to the job, so it is handed to a final job behind them.
        // Without pieces it can end here.
        if (streamed) {
            QueueDecompressJob(std::make_unique<AsyncLoadableDecompressJob>(
                AsyncLoadableDecompressJob{.readJob = job.release(), .isFinal = true}));
        } else {
            // Read before the call, because the arguments may be evaluated in any order and the
            // move empties the pointer.
            const bool ok = !job->failed;
            FinishJob(std::move(job), ok);
        }
    }
}

bool AsyncLoadableManager::ReadChunks(AsyncLoadableReadFileJob& job) {
    const AsyncLoadable& loadable = *job.loadable;
    const std::unique_ptr<IFile> file(OpenUnchecked(GetLoadablePath(loadable.GetName()).c_str(), "rb"));
    const std::optional<LoadableLayout> layout = file ? ReadLoadableLayout(*file) : std::nullopt;
    // The counts must agree before the loop uses one index for both lists.
    if (!layout || layout->chunks.size() != loadable.GetChunkCount()) {
        job.failed = true;
        return false;
    }

    AsyncLoadableReadContext context{job, *file};
    // A failed chunk does not end the loop: the others are still delivered, though the loadable
    // ends as kFailed.
    for (uint32 i = 0; i < loadable.GetChunkCount(); ++i) {
        if (loadable.GetChunk(i).destination && !ReadChunk(context, layout->chunks[i], i))
            job.failed = true;
    }
    return context.streamed;
}

bool AsyncLoadableManager::ReadChunk(AsyncLoadableReadContext& context, const LoadableChunkRecord& record,
                                     uint32 index) {
    // The destination was made for what Load saw, in an index or in an earlier state of the file.
    const LoadableChunk& chunk = context.job.loadable->GetChunk(index);
    if (!chunk.destination || record.type != chunk.type || record.id != chunk.id || record.size != chunk.size)
        return false;

    LoadableChunkSlot& slot = context.job.loadable->GetChunkSlot(index);
    slot.flags = record.flags;
    if (!ReadChunkName(context.file, record, slot.name))
        return false;
    // Tested before the streamed flag, so a chunk with both flags is read whole from its own file.
    if (record.flags & kChunkExternal)
        return ReadExternalChunk(slot.name, chunk);
    if (record.flags & kChunkStreamed)
        return StreamChunk(context, record, index);
    // The bytes go straight to the destination, so there may not be more of them than its size.
    return record.storedSize <= chunk.size &&
           ReadBlock(context.file, record.dataOffset, chunk.destination, record.storedSize);
}

bool AsyncLoadableManager::ReadExternalChunk(const std::string& name, const LoadableChunk& chunk) const {
    char path[kMaxPath];
    if (!MakeChunkPath(name.c_str(), path, sizeof path))
        return false;
    const std::unique_ptr<IFile> file(OpenUnchecked(path, "rb"));
    // The record's stored size and offset play no part here; the whole file is the chunk and must
    // match its size exactly.
    return file && file->GetSize() == chunk.size && ReadBlock(*file, 0, chunk.destination, chunk.size);
}

bool AsyncLoadableManager::StreamChunk(AsyncLoadableReadContext& context, const LoadableChunkRecord& record,
                                       uint32 index) {
    // Set before a piece is queued, so that the job outlives the pieces already sent even when a
    // later one fails.
    context.streamed = true;
    // A stored size of 150,000 gives pieces at 0, 65,536 and 131,072, the last with 18,928 bytes.
    // ReadLoadableLayout has kept the size of embedded data below 2 GiB, so the offset cannot
    // wrap.
    for (uint32 offset = 0; offset < record.storedSize; offset += sizeof(AsyncLoadableBuffer)) {
        auto piece = std::make_unique<AsyncLoadableDecompressJob>(AsyncLoadableDecompressJob{
            .readJob = &context.job,
            .chunkIndex = index,
            .storedSize = record.storedSize,
            .offset = offset,
            .length = std::min<uint32>(record.storedSize - offset, sizeof(AsyncLoadableBuffer)),
        });
        // Waits while all the buffers are in use, which holds the reader to the pace of the
        // decompress thread. Null means that the manager is stopping.
        piece->buffer = WaitForItem(mFreeBuffers);
        if (!piece->buffer)
            return false;
        if (!ReadBlock(context.file, uint64{record.dataOffset} + offset, piece->buffer->data(),
                       piece->length)) {
            // This piece never reaches the decompress thread, so the buffer is returned here.
            // Otherwise each failure would cost one, until the reader waited forever.
            mFreeBuffers.Push(piece->buffer);
            return false;
        }
        QueueDecompressJob(std::move(piece));
    }
    // No stream is so short that it has no bytes.
    return record.storedSize > 0 || record.size == 0;
}

void AsyncLoadableManager::RunDecompressThread() {
    while (const auto job = WaitForItem(mDecompressJobs)) {
        AsyncLoadableReadFileJob* readJob = job->readJob;
        if (job->isFinal) {
            // The job's pieces came earlier in the queue, so the failed flag has its last value by
            // now.
            FinishJob(std::unique_ptr<AsyncLoadableReadFileJob>(readJob), !readJob->failed);
            continue;
        }
        // The job's later pieces still come through after a failure, and each gives its buffer
        // back below.
        if (!Deliver(*job))
            readJob->failed = true;
        mFreeBuffers.Push(job->buffer);
    }
}

} // namespace Zorv::File
