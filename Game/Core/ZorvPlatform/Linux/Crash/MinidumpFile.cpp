/*
 * Builds the dump by position: mEnd is the end of the space handed out, and Reserve gives each
 * piece a start that is a multiple of 8. Records go through PutBytes, which clears mIntact when a
 * write falls short, while AppendMemory keeps whatever part of a range could be read. In both the
 * kernel reads the source, so an unmapped address ends the write instead of raising a second
 * fault.
 */
#include "ZorvPlatform/Linux/Crash/MinidumpFile.h"

#include <algorithm>
#include <climits>

#include <sys/syscall.h>
#include <unistd.h>

namespace Zorv::Platform::Minidump {
namespace {

/// Returns how much was written. It is the bare system call because a sanitizer's `pwrite` would judge the
/// memory, and a stack is full of what it forbids.
std::size_t WriteAt(int descriptor, std::size_t position, std::uint64_t address, std::size_t size) {
    // A range may stop being readable midway. The kernel then writes the part before that, the
    // next call fails, and the count tells how far it got.
    std::size_t done = 0;
    while (done < size) {
        const long written = syscall(SYS_pwrite64, descriptor, address + done, size - done, position + done);
        if (written <= 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    return done;
}

/// Takes one code point off the front. What is not UTF-8, as a file name may be, gives U+FFFD.
char32_t TakeCodePoint(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    text.remove_prefix(1);
    // The leading ones give the length of the sequence, and the mask below drops them. For E2 82
    // AC the length is 3 and the lead gives 2; the next two bytes add 6 bits each, which makes
    // 0x20AC.
    const int length = std::countl_one(lead);
    if (length == 0)
        return lead;

    char32_t point = lead & 0x7FU >> length;
    int taken = 1;
    for (; taken < length && !text.empty() && (text.front() & 0xC0) == 0x80; ++taken) {
        point = point << 6 | (text.front() & 0x3F);
        text.remove_prefix(1);
    }
    // A stray continuation byte has length 1 and fails here. After a broken sequence, the byte
    // that broke it stays in `text` for the next call.
    const bool isWhole = length >= 2 && length <= 4 && taken == length;
    const bool isScalar = point >= 0x80 && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
    return isWhole && isScalar ? point : 0xFFFD;
}

} // namespace

Location File::Reserve(std::size_t size) {
    // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays.
    const std::size_t position = (mEnd + 7) & ~std::size_t{7};
    mEnd = position + size;
    // Positions are stored in 32 bits, so a file that outgrows them no longer counts as intact.
    mIntact = mIntact && mEnd <= UINT32_MAX;
    return {static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(position)};
}

Location File::AppendBytes(const void* bytes, std::size_t size) {
    const Location location = Reserve(size);
    PutBytes(location.position, bytes, size);
    return location;
}

std::uint32_t File::AppendText(std::string_view text) {
    struct {
        std::uint32_t size;
        char16_t units[PATH_MAX + 1];
    } record{};

    // No byte gives more than one unit.
    text = text.substr(0, PATH_MAX);
    char16_t* out = record.units;
    while (!text.empty()) {
        const char32_t point = TakeCodePoint(text);
        // Above 0xFFFF a code point takes two units: 0x1F600 gives 0xD7C0 + 0x7D = 0xD83D, then
        // 0xDC00 | 0x200 = 0xDE00.
        if (point > 0xFFFF)
            *out++ = static_cast<char16_t>(0xD7C0 + (point >> 10));
        *out++ = static_cast<char16_t>(point > 0xFFFF ? 0xDC00 | (point & 0x3FF) : point);
    }
    record.size = static_cast<std::uint32_t>(out - record.units) * sizeof(char16_t);
    // The stored size leaves out the closing zero unit, which is written all the same: "abc"
    // stores 6 and takes 4 + 6 + 2 = 12 bytes.
    return AppendBytes(&record, sizeof record.size + record.size + sizeof(char16_t)).position;
}

MemoryRange File::AppendMemory(std::uint64_t address, std::size_t size) {
    // Reserving nothing yields the rounded end, where the bytes go. The second Reserve then starts
    // at that same position and claims only as much as was written.
    const std::uint32_t position = Reserve(0).position;
    return {address, Reserve(WriteAt(mDescriptor, position, address, size))};
}

bool File::Peek(std::uint64_t address, void* out, std::size_t size) const {
    // Uses the file past mEnd as scratch space, so that an unreadable address gives false. mEnd
    // stays put: the next record overwrites these bytes, and Trim cuts off what remains.
    return WriteAt(mDescriptor, mEnd, address, size) == size &&
           pread(mDescriptor, out, size, static_cast<off_t>(mEnd)) == static_cast<ssize_t>(size);
}

void File::Trim() {
    mIntact = mIntact && ftruncate(mDescriptor, static_cast<off_t>(mEnd)) == 0;
}

void File::PutBytes(std::size_t position, const void* bytes, std::size_t size) {
    // Once the file is no longer intact, nothing more is written through here.
    mIntact =
        mIntact && WriteAt(mDescriptor, position, reinterpret_cast<std::uintptr_t>(bytes), size) == size;
}

} // namespace Zorv::Platform::Minidump
