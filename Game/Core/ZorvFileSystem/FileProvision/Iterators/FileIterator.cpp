/*
 * Builds iterators that join a listing to the paths of its entries. CreateFileIterator cuts the
 * base path off a pattern and wraps the listing of the rest, while CreateRecursiveFileIterator
 * starts a walk and puts a filter around it where one is needed. ExtendedFileIterator keeps the
 * joined paths as strings, so they must be rebuilt after each step of the listing beneath. They
 * build on one another: base path first, then relative directory, then the entry's paths.
 */
#include "ZorvFileSystem/FileProvision/Iterators/FileIterator.h"

#include "ZorvFileSystem/FileOperations/FilePaths.h"
#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorFilter.h"
#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorRecursiveBreadthFirst.h"
#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorRecursiveDepthFirst.h"
#include "ZorvFileSystem/FileProvision/Iterators/MultipleProviderIterator.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/PathFunctions.h"

namespace Zorv::File {
namespace {

// Takes the place of a null result when a walk cannot start, so a loop on HasFile needs no check.
// There is never a current entry, so every other call fails an assertion.
class EmptyIterator final : public FileIterator {
public:
    bool HasFile() const override { return false; }
    void Advance() override { Refuse("Advance"); }
    const char* GetCurrentFileName() const override { Refuse("GetCurrentFileName"); }
    bool IsCurrentFileDirectory() const override { Refuse("IsCurrentFileDirectory"); }
    bool IsReadOnly() const override { Refuse("IsReadOnly"); }
    const char* GetBasePath() const override { Refuse("GetBasePath"); }
    const char* GetCurrentPath() const override { Refuse("GetCurrentPath"); }
    const char* GetRelativePath() const override { Refuse("GetRelativePath"); }
    const char* GetFullFileName() const override { Refuse("GetFullFileName"); }

private:
    // Being noreturn is what lets the getters above end without a return statement.
    [[noreturn]] static void Refuse(const char* operation) {
        FailAssert("false", __FILE__, __LINE__, operation);
    }
};

} // namespace

void ExtendedFileIterator::Advance() {
    // The listing moves first, because the paths are built from the name of its new entry.
    GetIterator().Advance();
    UpdateEntryPaths();
}

std::string ExtendedFileIterator::Join(const std::string& directory, const std::string& name) {
    // An empty name adds no slash: "a" and "" give "a", while "a" and "b" give "a/b".
    return name.empty() ? directory : WithTrailingSlash(directory) + name;
}

void ExtendedFileIterator::SetBasePath(std::string path) {
    mBasePath = std::move(path);
    NormalizeSeparators(mBasePath);
}

// The base path must be set before this, since mCurrentPath is joined from it here and SetBasePath
// does not refresh it.
void ExtendedFileIterator::SetRelativeDirectory(std::string directory) {
    mRelativeDirectory = std::move(directory);
    NormalizeSeparators(mRelativeDirectory);
    mCurrentPath = Join(mBasePath, mRelativeDirectory);
}

void ExtendedFileIterator::UpdateEntryPaths() {
    // An ended listing may not be asked for a name, so the strings simply keep the last entry's
    // paths.
    if (!HasFile())
        return;
    const std::string name = GetCurrentFileName();
    mRelativePath = Join(mRelativeDirectory, name);
    mFullFileName = Join(mCurrentPath, name);
}

void WrapFileIteratorBase::Init(const char* basePath, const char* relativeDirectory) {
    SetBasePath(basePath);
    SetRelativeDirectory(relativeDirectory);
    UpdateEntryPaths();
}

std::shared_ptr<WrapFileIteratorBase> CreateFileIterator(const char* pattern, IteratorFlags flags) {
    std::string basePath = OrEmpty(pattern);
    NormalizeSeparators(basePath);
    const std::size_t slash = basePath.rfind('/');
    // The root keeps its slash, or its entries would seem to be in the working directory.
    basePath.resize(slash == std::string::npos ? 0 : std::max<std::size_t>(slash, 1));

    auto all = std::make_unique<MultipleProviderIterator>();
    // If a listing comes back, `all` has given it up and is dropped. Otherwise `all` itself is
    // wrapped, holding several listings or none.
    std::unique_ptr<FileIteratorBase> listing = all->Init(pattern, flags);
    if (!listing)
        listing = std::move(all);
    auto wrapper = std::make_shared<WrapFileIteratorBase>(std::move(listing));
    wrapper->Init(basePath.c_str(), "");
    return wrapper;
}

std::shared_ptr<FileIterator> CreateRecursiveFileIterator(const char* path, const char* pattern,
                                                          IteratorFlags flags) {
    std::shared_ptr<FileIteratorRecursive> walk;
    if ((flags & kIterateOrderMask) == kIterateDepthFirst)
        walk = std::make_shared<FileIteratorRecursiveDepthFirst>();
    else
        walk = std::make_shared<FileIteratorRecursiveBreadthFirst>();
    if (!walk->Start(path, flags))
        return std::make_shared<EmptyIterator>();

    // This filter checks kIterateDirectoriesOnly as well, so the case with a pattern comes first
    // and covers both. The walk must have started by now, because the filter looks for its first
    // entry while it is constructed.
    if (const std::string text = OrEmpty(pattern); text != "*")
        return std::make_shared<FileIteratorFilter<std::string>>(walk, flags, text, WildcardFileNameMatch);
    // With no name to match, the filter checks only the flag, and its user data is an unused null
    // pointer.
    if (flags & kIterateDirectoriesOnly)
        return std::make_shared<FileIteratorFilter<void*>>(walk, flags, nullptr, nullptr);
    return walk;
}

} // namespace Zorv::File
