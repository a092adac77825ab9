#include "ZorvText/File/TextFile.h"

#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvText/File/TextEncoding.h"

#include <algorithm>
#include <climits>

namespace Zorv {
namespace {

bool ReadAsUTF8(const char* filename, std::vector<char>& text) {
    struct stat status {};
    const FilePtr file(OpenRegularFile(filename, "rb", &status));
    if (!file || status.st_size > INT_MAX)
        return false;
    // What the file held at the open, also while another process appends to it.
    const auto size = static_cast<uint_size>(status.st_size);
    std::vector<char> bytes(size);
    if (size > 0 && std_fread(bytes.data(), 1, size, file.get()) != size)
        return false;
    return BufferToUTF8(bytes.data(), size, text);
}

} // namespace

const TextFile* TextFile::Open(const char* const filename) {
    ZORV_ASSERT(filename);
    std::vector<char> text;
    if (!ReadAsUTF8(filename, text))
        return nullptr;
    text.erase(std::ranges::find(text, '\0') + 1, text.end());
    std::erase(text, '\r');

    std::vector<const char*> lines = {text.data()};
    for (char& c : text) {
        if (c == '\n') {
            c = '\0';
            lines.push_back(&c + 1);
        }
    }
    return new TextFile(std::move(text), std::move(lines));
}

bool TextFile::AppendLine(const char* path, const char* text) {
    FilePtr file(OpenRegularFile(path, "a"));
    return file && std_fputs(text, file.get()) != EOF && std_fputc('\n', file.get()) != EOF &&
           std_fclose(file.release()) == 0;
}

} // namespace Zorv
