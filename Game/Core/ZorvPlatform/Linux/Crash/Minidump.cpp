/*
 * Writes the dump of a crashed process: it leaves room for the header, then appends the registers
 * and stack of each thread, the smaller records, the modules and the directory that locates them
 * all. The header goes to position 0 at the end, once the directory's position is known. The
 * threads come from a linked list of stopped ones, headed by an entry for the calling thread. They
 * are matched with their stacks in a single pass over the memory map.
 */
#include "ZorvPlatform/Crash/Minidump.h"

#include "ZorvPlatform/Linux/Crash/MemoryMap.h"
#include "ZorvPlatform/Linux/Crash/MinidumpModules.h"

#include <cstring>
#include <ctime>

#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

namespace Zorv::Platform {
namespace {

using namespace Minidump;

constexpr std::uint64_t kStackLimit = 64 * 1024;
constexpr std::uint64_t kFaultingStackLimit = 512 * 1024;
/// A function that calls no other may keep its locals this far below the stack pointer.
constexpr std::uint64_t kRedZone = 128;
/// How far below its stack the stack pointer may be after an overflow.
constexpr std::uint64_t kLargestOverflow = 1024 * 1024;

Location WriteContext(File& file, const ucontext_t& source) {
    // The record's order of general registers, which is not the order of `gregs`, so they cannot
    // be copied as one block.
    constexpr int kOrder[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI, REG_R8,
                              REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP};
    const mcontext_t& registers = source.uc_mcontext;
    Context context;
    for (std::size_t i = 0; i < std::size(kOrder); ++i)
        context.general[i] = static_cast<std::uint64_t>(registers.gregs[kOrder[i]]);
    context.flags = static_cast<std::uint32_t>(registers.gregs[REG_EFL]);
    // The low 16 bits of this slot hold CS; GS and FS share the rest.
    context.cs = static_cast<std::uint16_t>(registers.gregs[REG_CSGSFS]);
    // Null for the thread that writes the dump; its record then goes without the floating-point
    // flag.
    if (registers.fpregs) {
        context.validFields |= Context::kHasFloatingPoint;
        context.mxcsr = registers.fpregs->mxcsr;
        std::memcpy(context.floatingPoint, registers.fpregs, sizeof context.floatingPoint);
    }
    return file.Append(context);
}

std::uint64_t StackPointerOf(const ucontext_t& context) {
    return static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RSP]);
}

/// `mapping` is the first readable one that ends above the stack pointer.
MemoryRange WriteStack(File& file, const ucontext_t& context, const Mapping& mapping, bool isFaulting) {
    const std::uint64_t stackPointer = StackPointerOf(context);
    // After an overflow the stack pointer lies in the unreadable guard below the stack, and
    // `mapping` is the next readable one above. A gap of up to kLargestOverflow still counts as
    // this stack; anything farther is taken for unrelated memory.
    const bool isItsStack = mapping.start <= stackPointer || mapping.start - stackPointer <= kLargestOverflow;
    if (!mapping.isReadable || !isItsStack)
        return file.AppendMemory(stackPointer, 0);
    // Starts a red zone below the stack pointer, but never below the mapping: with a mapping at
    // 0x10000, a pointer of 0x12000 gives 0x11F80, and one of 0x10040 gives 0x10000. Adding before
    // subtracting also keeps a small address from wrapping.
    const std::uint64_t start = std::max(stackPointer, mapping.start + kRedZone) - kRedZone;
    std::uint64_t size = std::min(mapping.end - start, isFaulting ? kFaultingStackLimit : kStackLimit);

    // A SignalStack in the thread's outermost frame would fill the rest of its share with nothing.
    const auto signalStack = reinterpret_cast<std::uintptr_t>(context.uc_stack.ss_sp);
    if (!isFaulting && signalStack > stackPointer)
        size = std::min(size, signalStack - start);
    return file.AppendMemory(start, size);
}

struct ThreadStreams {
    Location threads;
    Location stacks;
};

ThreadStreams WriteThreads(File& file, const Fault& fault, const SuspendedThread* first) {
    std::uint32_t count = 0;
    for (const SuspendedThread* thread = first; thread; thread = thread->next)
        ++count;
    List<Thread> threads(file, count);
    // One entry per thread is the upper bound, since threads without stack bytes add none.
    List<MemoryRange> stacks(file, count);

    // There is nowhere to keep the map, so each thread is written when its stack comes by.
    std::uint64_t lowest = 0;
    // Writes the threads whose stack pointer lies from `lowest` to `highest`, then moves `lowest`
    // past them, so that none is written twice. With readable mappings 0x1000-0x3000 and
    // 0x8000-0xA000, the first call covers 0 to 0x2FFF and the second 0x3000 to 0x9FFF. A pointer
    // of 0x7FF0, in the guard below the second, thus goes with the second.
    const auto writeThreadsUpTo = [&](std::uint64_t highest, const Mapping& mapping) {
        for (const SuspendedThread* thread = first; thread; thread = thread->next) {
            const bool isFaulting = thread->id == fault.thread;
            const ucontext_t& context = isFaulting ? *fault.context : *thread->context;
            if (StackPointerOf(context) < lowest || StackPointerOf(context) > highest)
                continue;

            Thread record;
            record.id = static_cast<std::uint32_t>(thread->id);
            record.context = WriteContext(file, context);
            record.stack = WriteStack(file, context, mapping, isFaulting);
            threads.Add(record);
            if (record.stack.bytes.size != 0)
                stacks.Add(record.stack);
        }
        lowest = highest + 1;
    };

    MemoryMap map;
    while (const std::optional<Mapping> mapping = map.Next()) {
        if (mapping->isReadable && mapping->end > lowest)
            writeThreadsUpTo(mapping->end - 1, *mapping);
    }
    // Threads above the last readable mapping get an empty one, which is not readable, and so a
    // record without a stack.
    writeThreadsUpTo(UINT64_MAX, {});
    return {threads.Finish(), stacks.Finish()};
}

Location WriteException(File& file, const Fault& fault) {
    Exception record;
    record.threadId = static_cast<std::uint32_t>(fault.thread);
    record.signal = static_cast<std::uint32_t>(fault.signal);
    record.code = static_cast<std::uint32_t>(fault.code);
    record.address = fault.address;
    record.context = WriteContext(file, *fault.context);
    return file.Append(record);
}

Location WriteSystemInfo(File& file, const MinidumpSystem& system) {
    SystemInfo record;
    const std::uint32_t signature = system.processor.signature;
    // The signature keeps family and model in two parts each; the family's are added, the model's
    // joined as high and low digit. 0x00A20F10 gives family 0xF + 0xA = 0x19, model 0x21 and
    // stepping 0.
    record.processorFamily = static_cast<std::uint16_t>((signature >> 8 & 0xF) + (signature >> 20 & 0xFF));
    record.processorModel = static_cast<std::uint8_t>((signature >> 4 & 0xF) | (signature >> 12 & 0xF0));
    record.processorStepping = static_cast<std::uint8_t>(signature & 0xF);
    // The field is one byte, so a larger count stays at 255 instead of wrapping.
    record.processorCount = static_cast<std::uint8_t>(std::min(system.processorCount, 255U));
    std::memcpy(record.processorVendor, system.processor.vendor, sizeof record.processorVendor);
    record.processorSignature = signature;
    record.processorFeatures = system.processor.featuresEdx;

    record.version[0] = static_cast<std::uint32_t>(system.kernel.major);
    record.version[1] = static_cast<std::uint32_t>(system.kernel.minor);
    record.version[2] = static_cast<std::uint32_t>(system.kernel.patch);
    utsname names{};
    uname(&names);
    record.descriptionPosition = file.AppendText(names.release);
    return file.Append(record);
}

} // namespace

void WriteMinidump(int descriptor, const MinidumpSystem& system, const Fault& fault,
                   const SuspendedThread* threads) {
    ucontext_t ownContext{};
    getcontext(&ownContext);
    // It has stored these in another layout than a signal does.
    ownContext.uc_mcontext.fpregs = nullptr;
    // The caller's list holds the other threads, so this one is put in front. The entry lives in
    // this frame, which lasts as long as the writing does.
    const SuspendedThread self{gettid(), &ownContext, threads};

    File file(descriptor);
    file.Reserve(sizeof(Header));
    const ThreadStreams threadStreams = WriteThreads(file, fault, &self);
    // A braced list is evaluated from left to right, so the records are appended in this order
    // while the directory is being built in memory.
    const DirectoryEntry directory[] = {
        {StreamType::SystemInfo, WriteSystemInfo(file, system)},
        {StreamType::MiscInfo, file.Append(MiscInfo{.processId = static_cast<std::uint32_t>(fault.process)})},
        {StreamType::Exception, WriteException(file, fault)},
        {StreamType::ThreadList, threadStreams.threads},
        {StreamType::MemoryList, threadStreams.stacks},
        {StreamType::ModuleList, WriteModules(file)},
    };

    Header header;
    header.streamCount = std::size(directory);
    header.directoryPosition = file.Append(directory).position;
    header.time = static_cast<std::uint32_t>(std::time(nullptr));
    file.Trim();
    file.Put(0, header);
}

} // namespace Zorv::Platform
