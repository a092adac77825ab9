#pragma once

#include "ZorvPlatform/Descriptor.h"
#include "ZorvStandard/SystemHooks/FolderTurn.h"

#include <string>

#include <sys/types.h>
#include <unistd.h>

namespace Zorv {

/// Writes a file so that its path holds the old contents or the new ones at every moment, also across a
/// full disk, a kill or a power cut: the new file is made beside the old one and renamed over it.
///
/// Destroying the object without a successful Commit leaves the old file and nothing else. A writer that is
/// killed leaves its temporary file, ".zorv-<process id>-<serial>.tmp" beside the target, and the next
/// successful Commit into that folder removes every such file that no writer holds any more. A writer holds
/// its file with an exclusive `flock` from just after its creation to its rename, so a process that forks
/// without exec meanwhile keeps it held for as long as the child lives. Writers in many processes may share a
/// folder: one whose new file is swept before it holds it makes another, and none fails for another's sweep.
///
/// The rename happens in the folder's turn (FolderTurn). A writer that takes the turn before it reads the old
/// file to make the new one thus undoes no other writer's change. A thread that holds one writer's turn must
/// not commit another writer of the same folder: it would wait for itself.
///
/// A writer belongs to the process that began it. In a child forked without exec, its copy has no descriptor
/// and no turn, Commit fails, and neither Commit nor destruction touches the files, which the parent's writer
/// goes on with.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// Starts an empty successor of `path`, or of the file that it links to; call it once. The successor
    /// gets the permissions and, where allowed, the owner of an existing file, else `newFileMode` less the
    /// umask. False when it cannot be created or `path` names something other than a regular file.
    bool Begin(const char* path, mode_t newFileMode = 0666);

    /// The successor, open for writing; negative in a forked child.
    int GetDescriptor() const { return IsOwn() ? mFile.Get() : -1; }

    /// Waits for the folder's turn and keeps it until Commit has ended or the object is gone. Take it after
    /// Begin and before reading the old file. False, with `errno`, as FolderTurn::Take.
    bool TakeTurn();

    /// Brings the successor to the disk and puts it in place, in the folder's turn, which it waits for unless
    /// TakeTurn has taken it. The turn ends with the rename.
    bool Commit();

private:
    bool IsOwn() const { return mOwner == getpid(); }

    pid_t mOwner = -1; ///< The process that began the writer.
    FolderTurn mTurn;
    Platform::UniqueDescriptor mFile;
    std::string mTargetPath;
    std::string mTemporaryPath; ///< Empty while no temporary file exists.
};

} // namespace Zorv
