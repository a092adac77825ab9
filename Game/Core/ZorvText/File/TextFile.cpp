/*
 * Loads a file as one terminated buffer and cuts it in place into lines, each a pointer into that
 * buffer; also appends single lines to files.
 */
#include "ZorvText/File/TextFile.h"

#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvText/File/TextEncoding.h"

#include <algorithm>

namespace Zorv {
namespace {

bool ReadAsUTF8(const char* filename, std::vector<char>& text) {
    std::vector<char> bytes;
    return ReadRegularFile(filename, bytes) && BufferToUTF8(bytes.data(), bytes.size(), text);
}

} // namespace

const TextFile* TextFile::Open(const char* const filename) {
    ZORV_ASSERT(filename);
    std::vector<char> text;
    if (!ReadAsUTF8(filename, text))
        return nullptr;
    text.erase(std::ranges::find(text, '\0') + 1, text.end());
    // Must come before any pointer is taken, as erasing shifts the characters.
    std::erase(text, '\r');

    std::vector<const char*> lines = {text.data()};
    // A text of "a", line feed, "b", line feed gives "a", "b" and an empty last line.
    for (char& c : text) {
        if (c == '\n') {
            c = '\0';
            lines.push_back(&c + 1);
        }
    }
    // Moving a vector hands over its buffer, so the pointers stay valid.
    return new TextFile(std::move(text), std::move(lines));
}

bool TextFile::AppendLine(const char* path, const char* text) {
    FilePtr file(OpenRegularFile(path, "a"));
    return file && std_fputs(text, file.get()) != EOF && std_fputc('\n', file.get()) != EOF &&
           std_fclose(file.release()) == 0;
}

} // namespace Zorv
