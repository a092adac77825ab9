#include "ZorvFileSystem/Config/CompiledConfig.h"
#include "ZorvStandard/SystemHooks/Assert.h"

namespace Zorv {
namespace {

/// A key that any lookup finds can also be rendered.
void LookUp(const CompiledConfig& cache, uint32 hash) {
    std::string text;
    if (!cache.RenderCompiledAsText(hash, text)) {
        int64 absent = 0;
        ZORV_ASSERT(!cache.FindCompiledInt64(hash, absent));
        return;
    }
    int32 narrow = 0;
    int64 wide = 0;
    float real = 0;
    bool flag = false;
    float two[2];
    float three[3];
    float four[4];
    const bool scalar = cache.FindCompiledInt(hash, narrow);
    ZORV_ASSERT(cache.FindCompiledInt64(hash, wide) == scalar &&
                cache.FindCompiledFloatAny(hash, real) == scalar);
    ZORV_ASSERT(!cache.FindCompiledBool(hash, flag) || scalar);
    const bool found[] = {scalar, cache.FindCompiledVector2Any(hash, two),
                          cache.FindCompiledVector3Any(hash, three), cache.FindCompiledVector4(hash, four)};
    ZORV_ASSERT(found[0] || found[1] || found[2] || found[3]);
}

} // namespace
} // namespace Zorv

// The input is a cache. Any four bytes of it may be one of its keys.
extern "C" int LLVMFuzzerTestOneInput(const uint8* data, std::size_t size) {
    Zorv::CompiledConfig cache;
    if (cache.ParseCompiled(Zorv::ByteReader(data, size))) {
        for (std::size_t at = 0; at < size; ++at)
            Zorv::LookUp(cache, Zorv::ByteReader(data + at, size - at).Read<uint32>());
    }
    return 0;
}
