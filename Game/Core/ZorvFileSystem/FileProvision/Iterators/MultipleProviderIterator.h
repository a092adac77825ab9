#pragma once

#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorBase.h"

#include <memory>
#include <vector>

namespace Zorv::File {

/// The listings of all registered providers, one after the other. A name that two of them have comes twice.
class MultipleProviderIterator final : public FileIteratorBase {
public:
    /// Asks the providers, and the disk when none of them has an entry. When exactly one listing has entries,
    /// returns it for the caller to use in place of this object; otherwise null.
    std::unique_ptr<FileIteratorBase> Init(const char* pattern, IteratorFlags flags);

    bool HasFile() const override { return !mIterators.empty(); }
    void Advance() override;
    const char* GetCurrentFileName() const override { return HasFile() ? First().GetCurrentFileName() : ""; }
    bool IsCurrentFileDirectory() const override { return HasFile() && First().IsCurrentFileDirectory(); }
    bool IsReadOnly() const override { return HasFile() && First().IsReadOnly(); }

private:
    FileIteratorBase& First() const { return *mIterators.front(); }

    std::vector<std::unique_ptr<FileIteratorBase>> mIterators; ///< Each has a current entry.
};

} // namespace Zorv::File
