#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvText/Json/Reader.h"

#include <sstream>

// Any input is read or refused with a position inside it, and what was read survives a copy.
extern "C" int LLVMFuzzerTestOneInput(const uint8* data, std::size_t size) {
    std::istringstream stream(std::string(data, data + size));
    json::Object root;
    try {
        json::Reader::Read(root, stream);
    } catch (const json::Reader::ScanException& failure) {
        ZORV_ASSERT(failure.position <= size && root.size() == 0);
    } catch (const json::Reader::ParseException& failure) {
        ZORV_ASSERT(failure.begin <= failure.end && failure.end <= size);
    } catch (const json::Exception& failure) {
        ZORV_ASSERT(std::string_view(failure.what()).starts_with("Object member already exists: "));
    }

    // Insert would throw at a repeated name that the reader let through.
    json::Object copy;
    for (const json::Object::Member& member : root)
        copy.Insert(member, copy.end());
    ZORV_ASSERT(copy == root);
    return 0;
}
