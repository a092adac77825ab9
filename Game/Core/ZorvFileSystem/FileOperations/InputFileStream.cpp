#include "ZorvFileSystem/FileOperations/InputFileStream.h"

#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvLogging/Log.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/File/TextEncoding.h"
#include "ZorvText/Strings/CaseFolding.h"
#include "ZorvText/Strings/TextConversion.h"

#include <algorithm>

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
        return Fail(StringPrintf("Failed to open \"%s\"\n", name).c_str());
    mEnd = mFile->GetSize();
}

bool InputFileStream::Eof() const {
    return !mFile || mFile->Eof() || mFile->Tell() >= static_cast<int64>(mEnd);
}

uint32 InputFileStream::Left() const {
    return mEnd - static_cast<uint32>(mFile->Tell());
}

void InputFileStream::Read(void* buffer, uint32 size) {
    if (size == 0 || Eof())
        return;
    if (const uint32 left = Left(); size > left) {
        // In part, as it would come from a file that ended there.
        mFile->Read(buffer, 1, left);
        return Fail("fread failed\n");
    }
    if (mFile->Read(buffer, size, 1) != 1)
        Fail("fread failed\n");
}

void InputFileStream::ReadLine(char* buffer, int size) {
    if (Eof())
        return;
    const int room = static_cast<int>(std::min<int64>(size, int64{Left()} + 1));
    if (mFile->Gets(buffer, room) != buffer)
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
    if (!mFile || !Eof())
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
