#include "ZorvText/Translation/Translation.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>
#include <utility>

namespace Zorv::Translation {

void Table::Clear() {
    mImage = *BuildImage({});
}

bool Table::Load(const void* data, uint32 size) {
    // The buffer may be our own image.
    const std::vector<char> previous = std::exchange(mImage, *BuildImage({}));
    return Merge(data, size);
}

bool Table::Merge(const void* data, uint32 size) {
    if (size == 0)
        return true;

    std::optional<std::vector<char>> image;
    if (Begin() == End() && HasImageHeader(data, size, kMagic)) {
        image = CopySoundImage(data, size);
    } else {
        StringHashMap entries;
        CollectEntries(mImage, entries);
        if (ParseTranslationBuffer(data, size, entries))
            image = BuildImage(entries);
    }
    if (!image)
        return false;
    mImage = std::move(*image);
    return true;
}

bool Table::Find(const char* key, std::string& value) const {
    const std::span<const ImageEntry> entries = EntriesOf(mImage);
    const uint32 hash = FNV1HashNoCase(key);
    for (auto entry = std::ranges::lower_bound(entries, hash, {}, &ImageEntry::hash);
         entry != entries.end() && entry->hash == hash; ++entry) {
        if (std_stricmp(entry->GetKey(), key) == 0) {
            value = entry->GetValue();
            return true;
        }
    }
    return false;
}

} // namespace Zorv::Translation
