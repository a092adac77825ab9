#pragma once

#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorBase.h"

#include <memory>
#include <string>

namespace Zorv::File {

/// A listing that also knows where its entries are. For the entry "b/c.txt" of a walk from "a", the four
/// paths are "a", "a/b", "b/c.txt" and "a/b/c.txt".
class FileIterator : public FileIteratorBase {
public:
    virtual const char* GetBasePath() const = 0;
    virtual const char* GetCurrentPath() const = 0;
    virtual const char* GetRelativePath() const = 0;
    virtual const char* GetFullFileName() const = 0;
};

/// Adds the paths to the listing of one directory, which the derived class supplies.
class ExtendedFileIterator : public FileIterator {
public:
    bool HasFile() const override { return GetIterator().HasFile(); }
    void Advance() override;
    const char* GetCurrentFileName() const override { return GetIterator().GetCurrentFileName(); }
    bool IsCurrentFileDirectory() const override { return GetIterator().IsCurrentFileDirectory(); }
    bool IsReadOnly() const override { return GetIterator().IsReadOnly(); }

    const char* GetBasePath() const override { return mBasePath.c_str(); }
    const char* GetCurrentPath() const override { return mCurrentPath.c_str(); }
    const char* GetRelativePath() const override { return mRelativePath.c_str(); }
    const char* GetFullFileName() const override { return mFullFileName.c_str(); }

    virtual FileIteratorBase& GetIterator() = 0;
    virtual const FileIteratorBase& GetIterator() const = 0;

protected:
    /// JoinPath for two parts of any length, of which the second is relative.
    static std::string Join(const std::string& directory, const std::string& name);

    void SetBasePath(std::string path);
    /// Names the directory that is being listed, relative to the base path.
    void SetRelativeDirectory(std::string directory);
    /// Call it whenever GetIterator has another entry.
    void UpdateEntryPaths();

private:
    std::string mBasePath;
    std::string mRelativeDirectory;
    std::string mCurrentPath;
    std::string mRelativePath;
    std::string mFullFileName;
};

class WrapFileIteratorBase final : public ExtendedFileIterator {
public:
    explicit WrapFileIteratorBase(std::shared_ptr<FileIteratorBase> iterator)
        : mIterator(std::move(iterator)) {}

    void Init(const char* basePath, const char* relativeDirectory);

    FileIteratorBase& GetIterator() override { return *mIterator; }
    const FileIteratorBase& GetIterator() const override { return *mIterator; }

private:
    const std::shared_ptr<FileIteratorBase> mIterator;
};

// Neither factory returns null, and neither runs the hook that registers providers.

/// Lists what matches `pattern` in each provider; see MultipleProviderIterator.
std::shared_ptr<WrapFileIteratorBase> CreateFileIterator(const char* pattern, IteratorFlags flags);

/// Walks everything below `path`, which holds no wildcards, and lists the entries whose name matches
/// `pattern` by WildcardMatch. Links are followed, except back into a directory that the walk is inside.
std::shared_ptr<FileIterator> CreateRecursiveFileIterator(const char* path, const char* pattern,
                                                          IteratorFlags flags);

} // namespace Zorv::File
