#pragma once

#include <bit>
#include <cstdint>

// The records of a minidump, as they lie in the file. A position counts bytes from the start of the file.

namespace Zorv::Platform::Minidump {

static_assert(std::endian::native == std::endian::little);

#pragma pack(push, 4)

struct Location {
    std::uint32_t size = 0;
    std::uint32_t position = 0;
};

struct Header {
    std::uint32_t signature = 0x504D444D; // "MDMP"
    std::uint32_t version = 0xA793;
    std::uint32_t streamCount = 0;
    std::uint32_t directoryPosition = 0;
    std::uint32_t checksum = 0;
    std::uint32_t time = 0;
    std::uint64_t flags = 0;
};

enum class StreamType : std::uint32_t {
    ThreadList = 3,
    ModuleList = 4,
    MemoryList = 5,
    Exception = 6,
    SystemInfo = 7,
    MiscInfo = 15,
};

struct DirectoryEntry {
    StreamType type{};
    Location stream;
};

struct MemoryRange {
    std::uint64_t address = 0;
    Location bytes;
};

struct Thread {
    std::uint32_t id = 0;
    std::uint32_t unused[5] = {};
    MemoryRange stack;
    Location context;
};

struct Module {
    std::uint64_t address = 0;
    std::uint32_t size = 0;
    std::uint32_t checksum = 0;
    std::uint32_t time = 0;
    std::uint32_t namePosition = 0;
    std::uint32_t version[13] = {};
    Location identity; ///< kBuildIdSignature, then the build id.
    std::uint32_t unused[6] = {};
};

inline constexpr std::uint32_t kBuildIdSignature = 0x4270454C;

struct Exception {
    std::uint32_t threadId = 0;
    std::uint32_t padding = 0;
    std::uint32_t signal = 0;
    std::uint32_t code = 0;
    std::uint64_t nestedException = 0;
    std::uint64_t address = 0;
    std::uint64_t parameters[16] = {}; ///< Their count comes first.
    Location context;
};

struct SystemInfo {
    std::uint16_t architecture = 9; // x86-64
    std::uint16_t processorFamily = 0;
    std::uint8_t processorStepping = 0;
    std::uint8_t processorModel = 0;
    std::uint8_t processorCount = 0;
    std::uint8_t productType = 0;
    std::uint32_t version[3] = {};
    std::uint32_t platform = 0x8201; // Linux
    std::uint32_t descriptionPosition = 0;
    std::uint32_t unused = 0;
    char processorVendor[12] = {};
    std::uint32_t processorSignature = 0;
    std::uint32_t processorFeatures = 0;
    std::uint32_t extendedFeatures = 0;
};

struct MiscInfo {
    std::uint32_t size = 24;
    std::uint32_t validFields = 1; // The process id.
    std::uint32_t processId = 0;
    std::uint32_t times[3] = {};
};

/// The registers of an x86-64 thread.
struct Context {
    static constexpr std::uint32_t kHasFloatingPoint = 8;

    std::uint64_t unused[6] = {};
    std::uint32_t validFields = 0x00100003; // x86-64, with the control and the integer registers.
    std::uint32_t mxcsr = 0;
    std::uint16_t cs = 0;
    std::uint16_t dataSegments[5] = {};
    std::uint32_t flags = 0;
    std::uint64_t debug[6] = {};
    std::uint64_t general[17] = {};       ///< In the order of their instruction encoding, then RIP.
    std::uint8_t floatingPoint[512] = {}; ///< As FXSAVE stores it.
    std::uint8_t vector[464] = {};
};

#pragma pack(pop)

static_assert(sizeof(Header) == 32 && sizeof(DirectoryEntry) == 12 && sizeof(MemoryRange) == 16);
static_assert(sizeof(Thread) == 48 && sizeof(Module) == 108 && sizeof(Exception) == 168);
static_assert(sizeof(SystemInfo) == 56 && sizeof(MiscInfo) == 24 && sizeof(Context) == 1232);

} // namespace Zorv::Platform::Minidump
