#include "ZorvPlatform/Linux/LineReader.h"

#include <algorithm>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace Zorv::Platform {

LineReader::LineReader(const char* path) : mFile(open(path, O_RDONLY | O_CLOEXEC)) {}

std::optional<std::string_view> LineReader::Next() {
    while (mUnread.find('\n') == std::string_view::npos) {
        const std::size_t kept = mUnread.size();
        std::char_traits<char>::move(mBuffer, mUnread.data(), kept);
        const ssize_t count = read(mFile.Get(), mBuffer + kept, sizeof mBuffer - kept);
        mUnread = {mBuffer, kept + static_cast<std::size_t>(std::max<ssize_t>(count, 0))};
        if (count <= 0)
            break;
    }
    if (mUnread.empty())
        return std::nullopt;

    const std::string_view line = mUnread.substr(0, mUnread.find('\n'));
    mUnread.remove_prefix(std::min(line.size() + 1, mUnread.size()));
    return line;
}

std::string_view LineReader::FindValue(std::string_view name) {
    while (const auto line = Next()) {
        if (line->starts_with(name))
            return line->substr(std::min(line->find_first_not_of(" \t:", name.size()), line->size()));
    }
    return {};
}

} // namespace Zorv::Platform
