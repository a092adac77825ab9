/*
 * Ties group names to the bits of a mask: the index of a slot is the number of its bit.
 * Registration claims a slot with one atomic exchange, and lookups read the slots without a lock.
 * Slots are not released, so a mask keeps its meaning while the process runs.
 */
#include "ZorvLogging/Logger.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>

namespace Zorv {
namespace {

constexpr int kMaxGroups = 64;
constexpr std::size_t kNameLength = 3;

/// A name in one word, so that a slot is read and claimed without a lock. The fourth byte marks it as used.
using PackedName = uint32;
using NameBytes = std::array<char, sizeof(PackedName)>;
constexpr PackedName kFreeSlot = 0;

constexpr PackedName Pack(const char* name) {
    // The 1 keeps even an empty name apart from kFreeSlot.
    NameBytes bytes = {0, 0, 0, 1};
    for (std::size_t i = 0; i < kNameLength && name[i]; ++i)
        bytes[i] = name[i];
    return std::bit_cast<PackedName>(bytes);
}

// The order is that of the kLogGroup constants: DBG has bit 0, TST bit 7.
constinit std::atomic<PackedName> gGroups[kMaxGroups] = {Pack("DBG"), Pack("GEN"), Pack("XTR"), Pack("PRF"),
                                                         Pack("MEM"), Pack("DSK"), Pack("NET"), Pack("TST")};

} // namespace

LogGroupMask Logger::RegisterGroup(const char* name) {
    const PackedName wanted = Pack(OrEmpty(name));
    for (int index = 0; index < kMaxGroups; ++index) {
        PackedName present = kFreeSlot;
        // A failed exchange puts the slot's content into present, so a name that another thread
        // has just stored gets the same bit here.
        if (gGroups[index].compare_exchange_strong(present, wanted) || present == wanted)
            return LogGroupMask{1} << index;
    }
    return 0;
}

LogGroupMask Logger::FindGroup(const char* name) {
    const PackedName wanted = Pack(OrEmpty(name));
    for (int index = 0; index < kMaxGroups; ++index) {
        if (gGroups[index] == wanted)
            return LogGroupMask{1} << index;
    }
    return 0;
}

void Logger::GetGroupNames(char* out, uint_size size, LogGroupMask groups) {
    // 64 names of 3 characters, 63 separators and the terminator fill exactly 256 bytes.
    char names[kMaxGroups * (kNameLength + 1)];
    char* end = names;
    // Each step clears the lowest bit: 35 has bits 0, 1 and 5, hence "DBG;GEN;DSK".
    for (; groups != 0; groups &= groups - 1) {
        const PackedName packed = gGroups[std::countr_zero(groups)];
        const auto name = std::bit_cast<NameBytes>(packed == kFreeSlot ? Pack("???") : packed);
        if (end != names)
            *end++ = ';';
        end = std::copy_n(name.data(), std_strnlen(name.data(), kNameLength), end);
    }
    *end = '\0';
    std_strlcpy(out, size, names);
}

} // namespace Zorv
