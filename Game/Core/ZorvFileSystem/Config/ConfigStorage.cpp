/*
 * Reads and rewrites config files through the registered file providers, which are asked in turn.
 * Exists and Read try a path as given and as DiskPathOf spells it, while Rewrite uses the disk
 * spelling alone. A rewrite loads the old bytes, passes them through the caller's edit and stores
 * the result, by a temporary file and a rename for a SparseFileProvider and in place for other
 * providers.
 */
#include "ZorvFileSystem/Config/ConfigStorage.h"

#include "ZorvFileSystem/Config/ConfigPaths.h"
#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/FileOperations/FilePaths.h"
#include "ZorvFileSystem/FileOperations/SparseFileProvider.h"
#include "ZorvPlatform/IgnoreCase.h"
#include "ZorvStandard/SystemHooks/FileReplacement.h"

#include <cerrno>
#include <memory>

namespace Zorv::ConfigStorage {
namespace {

using File::IFileProvider;
using OpenFile = std::unique_ptr<File::IFile>;
using Edit = std::function<std::string(std::string)>;

// NotServed sends Rewrite on to the next provider. Failed ends the search, so that the change does
// not land in another provider's file.
enum class Outcome { NotServed, Failed, Written };

Outcome RewriteLooseFile(IFileProvider& provider, const std::string& path, const Edit& edit) {
    FileReplacement replacement;
    if (path.size() >= kMaxPath || !replacement.Begin(path.c_str()))
        return Outcome::NotServed;
    // Before the read: another process's change that lands after it would be undone by the rename.
    if (!replacement.TakeTurn())
        return Outcome::Failed;

    std::vector<char> old;
    // Only ENOENT means a new file. After another stat error the open must decide, or an existing
    // file that could not be examined would be taken for empty and replaced.
    if (struct stat status{}; std_stat(path.c_str(), &status) == 0 || errno != ENOENT) {
        // Opened for writing too: the rename alone would replace a read-only file.
        const OpenFile file(provider.Open(path.c_str(), "r+b"));
        if (!file)
            return Outcome::NotServed;
        if (!File::ReadOpenFile(file.get(), old))
            return Outcome::Failed;
    }
    const std::string text = edit({old.begin(), old.end()});
    return Platform::WriteAll(replacement.GetDescriptor(), text) && replacement.Commit() ? Outcome::Written
                                                                                         : Outcome::Failed;
}

bool Overwrite(IFileProvider& provider, const std::string& path, std::string_view bytes) {
    const OpenFile file(provider.Open(path.c_str(), "wb"));
    // The seek makes a buffered file write now, while it can still report a failure.
    return file && file->IsOpen() &&
           file->Write(bytes.data(), static_cast<uint_size>(bytes.size()), 1) == 1 &&
           file->Seek(0, SEEK_END) == 0;
}

Outcome RewriteProvidedFile(IFileProvider& provider, const std::string& path, const Edit& edit) {
    // Append mode shows that the file can be written without truncating it, so the old bytes can
    // still be read. The "wb" in Overwrite would destroy them.
    OpenFile file(provider.Open(path.c_str(), "ab+"));
    if (!file)
        return Outcome::NotServed;
    std::vector<char> old;
    if (!file->IsOpen() || !File::ReadOpenFile(file.get(), old))
        return Outcome::Failed;
    // Closed first, because Overwrite opens the same path again.
    file.reset();

    // The edit works on a copy, which leaves `old` intact for the restore below. The outcome stays
    // Failed even if that restore succeeds, since the new text was not stored.
    if (Overwrite(provider, path, edit({old.begin(), old.end()})))
        return Outcome::Written;
    Overwrite(provider, path, {old.data(), old.size()});
    return Outcome::Failed;
}

} // namespace

std::string DiskPathOf(std::string path) {
    File::NormalizeSeparators(path);
    return Platform::MatchPathCase(std::move(path));
}

std::string NormalFormOf(std::string path) {
    File::NormalizeSeparators(path);
    std::string normal = path;
    NormalizeConfigPath(normal);
    for (const char* suffix : {"", kCompiledConfigSuffix}) {
        const std::string meant = DiskPathOf(path + suffix);
        const std::string reached = DiskPathOf(normal + suffix);
        // The spellings conflict only if they lead to different places and a file stands at one of
        // them. With "Cfg/A.ini" on disk and case told apart, "cfg/a.ini" would miss it, so the
        // given case is kept. The cache is checked as well, as it can exist without its text file.
        if (meant != reached && (IsFile(meant.c_str()) || IsFile(reached.c_str())))
            return path;
    }
    return normal;
}

bool Exists(const std::string& path) {
    return File::Access(path.c_str(), kAccessExists) == 0 ||
           File::Access(DiskPathOf(path).c_str(), kAccessExists) == 0;
}

std::optional<std::vector<char>> Read(const std::string& path) {
    const std::string onDisk = DiskPathOf(path);
    for (IFileProvider* provider : File::GetFileProviders()) {
        const auto open = [provider](const std::string& spelling) {
            const bool readable = provider->Access(spelling.c_str(), kAccessRead) == 0;
            return OpenFile(readable ? provider->Open(spelling.c_str(), "rb") : nullptr);
        };
        // Both spellings are tried on one provider before the next is asked, so the order of
        // providers counts for more than the spelling.
        OpenFile file = open(path);
        if (!file && onDisk != path)
            file = open(onDisk);
        if (file) {
            std::vector<char> bytes;
            // A failed read ends the search too; a later provider's file of the same name could
            // hold other settings.
            return File::ReadOpenFile(file.get(), bytes) ? std::optional(std::move(bytes)) : std::nullopt;
        }
    }
    return std::nullopt;
}

void MakeRoomFor(const std::string& path) {
    if (const std::string onDisk = DiskPathOf(path); IsDirectory(onDisk.c_str()))
        std_rmdir(onDisk.c_str());
}

bool Rewrite(const std::string& path, const Edit& edit) {
    MakeRoomFor(path);
    const std::string onDisk = DiskPathOf(path);
    // A new file may need its parent directories first. A path without a slash has none to make.
    if (const std::size_t slash = onDisk.rfind('/'); slash != std::string::npos && !Exists(onDisk))
        std_mkdir_tree(onDisk.substr(0, slash).c_str());

    for (IFileProvider* provider : File::GetFileProviders()) {
        const Outcome outcome = dynamic_cast<File::SparseFileProvider*>(provider)
                                    ? RewriteLooseFile(*provider, onDisk, edit)
                                    : RewriteProvidedFile(*provider, onDisk, edit);
        if (outcome != Outcome::NotServed)
            return outcome == Outcome::Written;
    }
    return false;
}

} // namespace Zorv::ConfigStorage
