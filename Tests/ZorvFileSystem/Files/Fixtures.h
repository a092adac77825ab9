#pragma once

#include "Support/Bytes.h"
#include "Support/Files.h"
#include "Support/Processes.h"
#include "Support/ProviderScope.h"

#include <gmock/gmock.h>

#include <optional>

namespace Zorv::Testing {

using Names = std::vector<std::string>;

/// Closes the file and returns what it held; empty for null.
inline std::optional<std::string> ContentOf(File::IFile* opened) {
    const std::unique_ptr<File::IFile> file(opened);
    return file ? std::optional(std::string(file->GetData(), file->GetSize())) : std::nullopt;
}

/// The remaining entries, each directory with a "/" after it.
template <typename Iterator>
Names Drain(Iterator& files, const char* (Iterator::*text)() const = &Iterator::GetCurrentFileName) {
    Names names;
    for (; files.HasFile(); files.Advance())
        names.push_back((files.*text)() + std::string(files.IsCurrentFileDirectory() ? "/" : ""));
    return names;
}

} // namespace Zorv::Testing
