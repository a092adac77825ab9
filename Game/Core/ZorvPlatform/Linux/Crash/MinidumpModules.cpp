#include "ZorvPlatform/Linux/Crash/MinidumpModules.h"

#include "ZorvPlatform/Linux/Crash/MemoryMap.h"

#include <climits>
#include <cstring>

#include <elf.h>
#include <sys/auxv.h>

namespace Zorv::Platform::Minidump {
namespace {

/// Calls `visit` with each run of mappings that shows one file from its beginning and holds code.
template <typename Visitor>
void ForEachImage(Visitor visit) {
    char name[PATH_MAX];
    Mapping image;
    MemoryMap map;
    while (const std::optional<Mapping> mapping = map.Next()) {
        if (mapping->name.empty())
            continue;
        if (mapping->name == image.name && (mapping->fileOffset != 0 || mapping->start == image.end)) {
            image.end = mapping->end;
            image.isExecutable = image.isExecutable || mapping->isExecutable;
            continue;
        }
        if (image.isExecutable && image.fileOffset == 0)
            visit(image);
        image = *mapping;
        image.name = {name, mapping->name.copy(name, sizeof name)};
    }
    if (image.isExecutable && image.fileOffset == 0)
        visit(image);
}

/// Writes the build id among the notes of one segment. The location is empty when there is none.
Location WriteBuildId(File& file, std::uint64_t notes, const Elf64_Phdr& segment) {
    const std::uint64_t padding = segment.p_align == 8 ? 7 : 3;
    const auto align = [&](std::uint64_t offset) { return (offset + padding) & ~padding; };

    struct {
        Elf64_Nhdr header;
        char owner[sizeof ELF_NOTE_GNU];
    } note{};
    struct {
        std::uint32_t signature = kBuildIdSignature;
        char id[64] = {};
    } record;

    for (std::uint64_t offset = 0;
         offset < segment.p_filesz && file.Peek(notes + offset, &note, sizeof note);) {
        const std::uint64_t content = align(offset + sizeof note.header + note.header.n_namesz);
        const std::size_t size = note.header.n_descsz;
        if (note.header.n_type == NT_GNU_BUILD_ID &&
            std::memcmp(note.owner, ELF_NOTE_GNU, sizeof note.owner) == 0 && size <= sizeof record.id &&
            file.Peek(notes + content, record.id, size))
            return file.AppendBytes(&record, sizeof record.signature + size);
        offset = align(content + size);
    }
    return {};
}

void AddModule(File& file, List<Module>& modules, const Mapping& image) {
    Elf64_Ehdr header{};
    if (!file.Peek(image.start, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return;

    Module module;
    module.address = image.start;
    module.size = static_cast<std::uint32_t>(image.end - image.start);

    // How far the image lies from the addresses that it was linked for. The first segment tells.
    std::optional<std::uint64_t> shift;
    for (std::size_t i = 0; i < header.e_phnum && module.identity.size == 0; ++i) {
        Elf64_Phdr segment{};
        if (!file.Peek(image.start + header.e_phoff + i * sizeof segment, &segment, sizeof segment))
            break;
        if (segment.p_type == PT_LOAD && !shift)
            shift = image.start - (segment.p_vaddr - segment.p_offset);
        else if (segment.p_type == PT_NOTE && shift)
            module.identity = WriteBuildId(file, *shift + segment.p_vaddr, segment);
    }

    // The kernel appends this when the file has been replaced since, as a patcher does.
    constexpr std::string_view kUnlinked = " (deleted)";
    std::string_view name = image.name;
    name.remove_suffix(name.ends_with(kUnlinked) ? kUnlinked.size() : 0);
    module.namePosition = file.AppendText(name);
    modules.Add(module);
}

} // namespace

Location WriteModules(File& file) {
    std::uint32_t count = 0;
    ForEachImage([&](const Mapping&) { ++count; });

    List<Module> modules(file, count);
    const std::uint64_t entryPoint = getauxval(AT_ENTRY);
    for (const bool wantsProgram : {true, false}) {
        ForEachImage([&](const Mapping& image) {
            if ((image.start <= entryPoint && entryPoint < image.end) == wantsProgram)
                AddModule(file, modules, image);
        });
    }
    return modules.Finish();
}

} // namespace Zorv::Platform::Minidump
