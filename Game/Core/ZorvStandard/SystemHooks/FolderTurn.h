#pragma once

namespace Zorv {

/// The turn of the writers of one folder. While a writer holds it, no other writer that takes the turn of the
/// same folder, in this process or another, holds it too. One that reads a file of the folder, changes the
/// text and renames a new file over it while it holds the turn thus undoes no change of another writer.
///
/// The turn is an exclusive `flock` of the folder itself, taken through an opening of its own: threads of one
/// process take turns as processes do, and a thread that holds a turn must not wait for another turn of the
/// same folder. The kernel ends the lock with the last descriptor of that opening, so a writer that dies
/// holds no one up. The descriptor is closed at an exec. A child forked without exec gets no turn of its
/// parent's: at the fork, its copies of all the turns of the process are closed, so it neither holds one nor
/// keeps one of its parent's in force after the parent let it go, and in the child every one of them is no
/// longer taken. Not locked: one thread at a time may use a FolderTurn.
class FolderTurn {
public:
    FolderTurn() = default;
    /// Lets go of the turn.
    ~FolderTurn() { Release(); }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

    /// Waits for the turn of `folder` and takes it, after letting go of one taken before. A folder whose
    /// volume has no such locks, or that this process may enter but not read, gives it at once, without a
    /// lock: writers there do not take turns. False, with `errno`, when the folder cannot be opened for
    /// another reason or the wait fails.
    bool Take(const char* folder);
    bool IsTaken() const { return mDescriptor >= 0; }
    void Release();

    struct Registry; ///< Of the implementation.

private:
    int mDescriptor = -1;            ///< Negative for none; changed under the registry's mutex.
    FolderTurn* mPrevious = nullptr; ///< In the registry's list of taken turns, and guarded by its mutex.
    FolderTurn* mNext = nullptr;
};

} // namespace Zorv
