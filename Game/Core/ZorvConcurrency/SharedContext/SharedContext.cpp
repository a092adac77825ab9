#include "ZorvConcurrency/SharedContext/SharedContext.h"

#include "ZorvStandard/SystemHooks/PathFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv {
namespace {

constexpr std::size_t kPathLimit = 260;
constexpr mode_t kFileMode = 0660;

} // namespace

std::string SharedContext::FormatPath(const char* name) {
    const char* home = OrEmpty(std::getenv("HOME"));
    if (!*home || !name || std::strpbrk(name, kPathSeparators))
        return {};
    const std::string path = StringPrintf("%s/.QEL/%s_ctx", home, name);
    return path.size() < kPathLimit ? path : std::string();
}

SharedContext* SharedContext::Open(const char* name) {
    const std::string path = FormatPath(name);
    if (path.empty())
        return nullptr;
    Platform::LockableFile opened = Platform::LockableFile::Open(path.c_str(), kFileMode);
    if (!opened)
        return nullptr;

    std::unique_ptr<SharedContext> handle(new SharedContext(std::move(opened)));
    ContextFile& file = handle->mFile;
    const Platform::FileLock lock(file.GetLockableFile());
    if (!lock || !file.Load(name))
        return nullptr;
    file.SetLockWord(true);
    handle->mOwnRecord = file.Attach();
    file.SetLockWord(false);
    return handle->mOwnRecord != ContextFile::kNone ? handle.release() : nullptr;
}

void SharedContext::Close(SharedContext* handle) {
    if (Lock(handle)) {
        handle->mFile.Detach(handle->mOwnRecord);
        Unlock(handle);
    }
    Destroy(handle);
}

void SharedContext::Destroy(SharedContext* handle) {
    delete handle;
}

SharedContext* SharedContext::Lock(SharedContext* handle) {
    if (!handle)
        return nullptr;
    Platform::LockableFile& file = handle->mFile.GetLockableFile();
    if (!file.Lock())
        return nullptr;
    if (!handle->mFile.Refresh()) {
        file.Unlock();
        return nullptr;
    }
    // The word is never waited for: with the file lock ours, a 1 in it was left by a holder that died.
    handle->mFile.SetLockWord(true);
    return handle;
}

void SharedContext::Unlock(SharedContext* handle) {
    // A forked child's copy of a lock that its parent held is not the child's: the word is the parent's.
    if (!handle || !handle->mFile.GetLockableFile().IsLockedByThisThread())
        return;
    handle->mFile.SetLockWord(false);
    handle->mFile.GetLockableFile().Unlock();
}

bool SharedContext::SetValue(SharedContext* handle, uint32 key, uint32 value) {
    return handle && handle->mFile.SetValue(key, value);
}

bool SharedContext::GetValue(SharedContext* handle, uint32 key, uint32& out) {
    const uint32* value = GetValuePointer(handle, key);
    if (value)
        out = *value;
    return value != nullptr;
}

uint32* SharedContext::GetValuePointer(SharedContext* handle, uint32 key) {
    ValueRecord* record = FindValueRecord(handle, key);
    return record ? &record->value : nullptr;
}

SharedContext::ValueRecord* SharedContext::FindValueRecord(SharedContext* handle, uint32 key) {
    return handle ? handle->mFile.FindValue(key) : nullptr;
}

bool SharedContext::IsAnyProcessAlive(SharedContext* handle) {
    return handle && handle->mFile.IsAnyProcessAlive();
}

} // namespace Zorv
