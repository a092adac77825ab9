#pragma once

namespace Zorv {

/// Owns at most one library loaded at run time. Its owner serialises its use.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { Close(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    /// Closes what is open and loads `path` with lazy binding. Returns the loader's handle, or null.
    void* Open(const char* path);
    /// Returns the loader's result: 0 for success, and when nothing was open.
    int Close();

    bool IsOpen() const { return mHandle != nullptr; }
    void* GetHandle() const { return mHandle; }

    /// Null when nothing is open or the library lacks the symbol.
    void* GetSymbol(const char* name) const;

private:
    void* mHandle = nullptr;
};

} // namespace Zorv
