#include "ZorvFileSystem/FileOperations/InputFileStream.h"

#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvLogging/Log.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/File/TextEncoding.h"
#include "ZorvText/Strings/CaseFolding.h"
#include "ZorvText/Strings/TextConversion.h"

namespace Zorv::File {
namespace {

constexpr int kLineBufferSize = 2048;

} // namespace

InputFileStream::InputFileStream(const char* name, std::ios_base::openmode mode) {
    if (name)
        Open(name, mode);
}

void InputFileStream::Open(const char* name, std::ios_base::openmode mode) {
    Close();
    mFailed = false;
    if (!name)
        return Fail("NULL file name\n");
    if (!(mode & std::ios_base::in))
        return Fail("InputFileStream only supports input mode\n");
    mFile.reset(OpenUnchecked(name, mode & std::ios_base::binary ? "rb" : "r"));
    if (!mFile)
        Fail(StringPrintf("Failed to open \"%s\"\n", name).c_str());
}

void InputFileStream::Read(void* buffer, uint32 size) {
    if (size > 0 && !Eof() && mFile->Read(buffer, size, 1) != 1)
        Fail("fread failed\n");
}

void InputFileStream::ReadLine(char* buffer, int size) {
    if (!Eof() && mFile->Gets(buffer, size) != buffer)
        Fail("fgets failed\n");
}

bool InputFileStream::ReadLine(std::string& line) {
    if (!mFile)
        return false;
    // All cleared, because a read that fails half way terminates nothing.
    char buffer[kLineBufferSize] = {};
    ReadLine(buffer, sizeof buffer);
    line = buffer;
    return !mFailed;
}

InputFileStream& InputFileStream::operator>>(std::string& line) {
    ReadLine(line);
    return *this;
}

void InputFileStream::ReadInt(int& value) {
    if (!mFile)
        return;
    std::string line;
    ReadLine(line);
    value = std_atoi(line.c_str());
}

void InputFileStream::Fail(const char* message) {
    mFailed = true;
    if (!mFile || !mFile->Eof())
        Log(kLogError, kLogGroupDBG | kLogGroupDSK, "%s", message);
}

void ReadUTF8LinesToSet(const char* path, std::set<std::wstring>& out, bool lowerCase) {
    InputFileStream stream(path);
    std::string line;
    for (bool isFirst = true; !stream.Eof() && stream.ReadLine(line); isFirst = false) {
        if (isFirst && line.starts_with(kUTF8ByteOrderMark))
            line.erase(0, kUTF8ByteOrderMark.size());
        if (line.ends_with('\n'))
            line.resize(line.size() - (line.ends_with("\r\n") ? 2 : 1));
        if (line.empty())
            continue;
        std::wstring wide = UTF8ToWide(line);
        if (lowerCase)
            WideToLower(wide, wide);
        out.insert(std::move(wide));
    }
}

} // namespace Zorv::File
