#pragma once

#include "ZorvConcurrency/MultiProcess/ConcurrentQueue.h"
#include "ZorvConcurrency/MultiProcess/Thread.h"
#include "ZorvFileSystem/Serialization/AsyncLoadableJobs.h"
#include "ZorvFileSystem/Serialization/LoadableIndex.h"
#include "ZorvStandard/DesignPatterns/Singleton.h"

namespace Zorv::File {

/// Reads the chunks of loadables on the thread "LoadableRead", one loadable at a time. Streamed chunks go
/// through four buffers of 64 KiB to the thread "LoadableDecmp", which unpacks them at their destinations.
///
/// The settings and the index are not locked: make them before loading starts. After that any thread may
/// load.
class AsyncLoadableManager {
public:
    struct StopSignal {};
    template <typename Item>
    using Queue = ConcurrentQueue<Either<StopSignal, Item>>;
    /// Writes the path of an external chunk's file, or nothing to refuse it. Runs on the read thread.
    using PathHook = void (*)(const char* chunkName, char* out, uint_size size);

    /// The first call starts the threads. See Singleton for its life.
    static AsyncLoadableManager* GetInstance();

    /// Loading is off until this turns it on.
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

    /// A plain prefix, so it ends in "/". At first "Content/".
    void SetContentRoot(const char* root);
    void SetPathHook(PathHook hook) { mPathHook = hook; }

    // These three leave `out` empty and return false when the path does not fit.

    /// The hook's path, or else the name below "data/".
    bool MakeChunkPath(const char* chunkName, char* out, uint_size size) const;
    bool GetLoadableDirectory(char* out, int size) const;
    bool GetBuiltDirectory(char* out, int size) const;
    std::string GetLoadablePath(const std::string& name) const;

    /// From now on, Load knows the loadables of this index and no others. A failure changes nothing.
    bool LoadIndex(const char* path);
    bool IsIndexLoaded() const { return mIndex.has_value(); }
    const std::optional<LoadableIndex>& GetIndex() const { return mIndex; }

    /// Ends the threads for good, waiting up to five seconds for each. Loadables that were not finished, and
    /// those requested later, fail.
    void Stop();

    // The steps of loading, which AsyncLoadable::RequestChunks sets in motion.

    /// For a loadable whose destinations are set. Its state stays until the job ends.
    void QueueReadJob(AsyncLoadable* loadable);
    void QueueDecompressJob(std::unique_ptr<AsyncLoadableDecompressJob> job);
    /// Fills the chunk's slot and delivers its data, or queues the pieces. False when that cannot be done,
    /// or the record does not describe the loadable's chunk.
    bool ReadChunk(AsyncLoadableReadContext& context, const LoadableChunkRecord& record, uint32 index);
    static void FinishJob(std::unique_ptr<AsyncLoadableReadFileJob> job, bool ok);

private:
    friend class Singleton<AsyncLoadableManager>;

    AsyncLoadableManager();
    ~AsyncLoadableManager();

    void RunReadThread();
    /// Returns whether any chunk was streamed.
    bool ReadChunks(AsyncLoadableReadFileJob& job);
    bool ReadExternalChunk(const std::string& name, const LoadableChunk& chunk) const;
    bool StreamChunk(AsyncLoadableReadContext& context, const LoadableChunkRecord& record, uint32 index);
    void RunDecompressThread();
    void FailQueuedJobs();

    std::atomic<bool> mEnabled = false;
    std::string mContentRoot = "Content/";
    PathHook mPathHook = nullptr;
    std::optional<LoadableIndex> mIndex;

    Mutex mStopMutex;      ///< Taken before a queue's, so that no job is queued after Stop has drained them.
    bool mStopped = false; ///< Guarded by mStopMutex.

    std::array<AsyncLoadableBuffer, 4> mBuffers;
    Queue<AsyncLoadableBuffer*> mFreeBuffers;
    Queue<std::unique_ptr<AsyncLoadableReadFileJob>> mReadJobs;
    Queue<std::unique_ptr<AsyncLoadableDecompressJob>> mDecompressJobs;
    std::unique_ptr<Thread> mReadThread;
    std::unique_ptr<Thread> mDecompressThread;
};

} // namespace Zorv::File
