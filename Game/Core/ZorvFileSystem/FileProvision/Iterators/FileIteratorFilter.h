/*
 * Narrows another iterator without copying its entries: the filter moves the inner iterator itself
 * and forwards every getter to it. The constructor and Advance both end in SkipRejected, so
 * between calls the inner iterator stands on an accepted entry or at its end. Another holder of
 * the shared inner iterator must not advance it, or the filter could show an entry that it never
 * tested.
 */
#pragma once

#include "ZorvFileSystem/FileProvision/Iterators/FileIterator.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv::File {

/// Shows those entries of another iterator that pass kIterateDirectoriesOnly and a predicate.
template <typename T>
class FileIteratorFilter final : public FileIterator {
public:
    /// Whether to show the current entry of `iterator`. A null predicate accepts all.
    using Predicate = bool (*)(T& userData, FileIteratorFilter& iterator);

    FileIteratorFilter(std::shared_ptr<FileIterator> inner, IteratorFlags flags, T userData,
                       Predicate predicate)
        : mInner(std::move(inner)), mFlags(flags), mUserData(std::move(userData)), mPredicate(predicate) {
        SkipRejected();
    }

    // The inner iterator never rests on a rejected entry, so its answer holds for the filter too.
    bool HasFile() const override { return mInner->HasFile(); }

    void Advance() override {
        mInner->Advance();
        SkipRejected();
    }

    const char* GetCurrentFileName() const override { return mInner->GetCurrentFileName(); }
    bool IsCurrentFileDirectory() const override { return mInner->IsCurrentFileDirectory(); }
    bool IsReadOnly() const override { return mInner->IsReadOnly(); }
    const char* GetBasePath() const override { return mInner->GetBasePath(); }
    const char* GetCurrentPath() const override { return mInner->GetCurrentPath(); }
    const char* GetRelativePath() const override { return mInner->GetRelativePath(); }
    const char* GetFullFileName() const override { return mInner->GetFullFileName(); }

private:
    bool IsAccepted() {
        // The flag is tested first, so the predicate does not run for a file that the flag already
        // rules out.
        return (!(mFlags & kIterateDirectoriesOnly) || IsCurrentFileDirectory()) &&
               (!mPredicate || mPredicate(mUserData, *this));
    }

    void SkipRejected() {
        // HasFile has to come first, since IsAccepted reads the current entry.
        while (HasFile() && !IsAccepted())
            mInner->Advance();
    }

    const std::shared_ptr<FileIterator> mInner;
    const IteratorFlags mFlags;
    // The predicate gets this by non-const reference, so it can carry state from one entry to the
    // next.
    T mUserData;
    const Predicate mPredicate;
};

// Sees the name without its directory, so "*.txt" accepts the entry "b/c.txt" by its name "c.txt".
inline bool WildcardFileNameMatch(std::string& pattern, FileIteratorFilter<std::string>& iterator) {
    return WildcardMatch(iterator.GetCurrentFileName(), pattern.c_str());
}

} // namespace Zorv::File
