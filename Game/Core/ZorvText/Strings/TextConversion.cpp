/*
 * Converts between UTF-8 and wide text along two separate paths. The engine's path runs through
 * the two buffer functions, which push each decoded code point into a UnitSink; Convert and
 * ConvertWhole call them twice, to measure and then to fill, and the string functions differ
 * mainly in how they report a failure. The standard path goes element by element through
 * EncodeCodePoints and DecodeCodePoints, which throw at the first invalid value.
 */
#include "ZorvText/Strings/TextConversion.h"

#include "ZorvStandard/SystemHooks/Exception.h"
#include "ZorvText/Strings/UTF8.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Zorv {
namespace {

constexpr int kConversionFailed = static_cast<int>(0x80004005);

/// Stores or counts the units of a buffer conversion.
template <typename Unit>
class UnitSink {
public:
    // A null destination forces the capacity to 0, which turns the sink into a mere counter.
    UnitSink(Unit* destination, int capacity)
        : mDestination(destination), mCapacity(destination ? capacity : 0) {}

    void operator()(uint32 unit) {
        ++mProduced;
        // Count() is already clamped here. With a capacity of 4, the fifth and sixth units both go
        // to index 3, and the sixth remains.
        if (mCapacity > 0)
            mDestination[Count() - 1] = static_cast<Unit>(unit);
    }

    /// 0 when the count does not fit.
    int Count() const {
        if (mCapacity > 0)
            return static_cast<int>(std::min<int64>(mProduced, mCapacity));
        return mProduced <= INT_MAX ? static_cast<int>(mProduced) : 0;
    }

private:
    Unit* mDestination;
    int mCapacity;
    // Wider than the `int` that is returned, so that a count past INT_MAX is noticed and does not
    // overflow.
    int64 mProduced = 0;
};

template <typename Unit>
const Unit* EndOf(const Unit* source, int count) {
    // The added 1 takes in the terminator. Negative counts other than -1 give an empty range.
    return count == -1 ? source + std::char_traits<Unit>::length(source) + 1 : source + std::max(count, 0);
}

/// Measures, then converts, the terminator included. Returns the text of the failure, or null.
template <typename From, typename To>
const char* ConvertWhole(const From* text, std::basic_string<To>& out,
                         int (*convert)(const From*, int, To*, int)) {
    // The terminator is counted too, so "abc" gives 4 and even an empty text gives 1. That leaves
    // 0 free to mean failure.
    const int count = convert(text, -1, nullptr, 0);
    std::basic_string<To> result(static_cast<std::size_t>(count), To());
    if (count == 0)
        return "Error in conversion.";
    if (convert(text, -1, result.data(), count) != count)
        return "Failure!";
    // Reached only on success; until then `out` keeps its old content.
    out = std::move(result);
    return nullptr;
}

template <typename From, typename To>
const char* Convert(const From* text, std::basic_string<To>& out,
                    int (*convert)(const From*, int, To*, int)) {
    const char* failure = ConvertWhole(text, out, convert);
    // Drops the terminator that ConvertWhole leaves in. The length is measured anew because a 0
    // can also turn up earlier: the bytes C0 80 decode to 0, and the result then ends there.
    out.resize(failure ? 0 : std::char_traits<To>::length(out.c_str()));
    return failure;
}

template <typename Unit>
std::wstring Widen(std::basic_string_view<Unit> text) {
    return {text.begin(), text.end()};
}

template <typename Unit>
std::string EncodeCodePoints(std::basic_string_view<Unit> text) {
    std::string result;
    for (const Unit unit : text) {
        const auto codePoint = static_cast<uint32>(unit);
        // Surrogates are refused even in pairs, since each element has to be a whole code point. A
        // negative `wchar_t` becomes a huge value in the cast and fails the second test.
        if (IsSurrogate(codePoint) || codePoint > kMaxCodePoint)
            throw std::range_error("The text holds a value that is no code point");
        EncodeUTF8(codePoint, [&](char byte) { result += byte; });
    }
    return result;
}

template <typename Unit>
std::basic_string<Unit> DecodeCodePoints(const char* text, uint32 maxCodePoint) {
    std::basic_string<Unit> result;
    for (const char* const end = text + std::strlen(text); text < end;) {
        uint32 codePoint = 0;
        if (DecodeUTF8Strict(&text, end, &codePoint) != kUTF8Valid || codePoint > maxCodePoint)
            throw std::range_error("The text is not UTF-8, or a code point does not fit an element");
        result += static_cast<Unit>(codePoint);
    }
    return result;
}

} // namespace

int UTF8ToUTF16Units(const char* source, int sourceBytes, wchar_t* destination, int capacity) {
    UnitSink sink(destination, capacity);
    for (const char* const end = EndOf(source, sourceBytes); source < end;)
        EncodeUTF16(DecodeUTF8(&source, end), sink);
    return sink.Count();
}

int UTF16UnitsToUTF8(const wchar_t* source, int sourceUnits, char* destination, int capacity) {
    // Equals (0xD800 << 10) + 0xDC00 - 0x10000, which takes both surrogate marks off in one
    // subtraction. For D83D DE00 the sum is 0x361D200, and 0x1F600 remains.
    constexpr uint32 kPairOffset = 0x35FDC00;
    UnitSink sink(destination, capacity);
    for (const wchar_t* const end = EndOf(source, sourceUnits); source < end;) {
        auto codePoint = static_cast<uint32>(*source++);
        // A lead in front of a 0 is encoded alone, so that the terminator is not swallowed as its
        // second half.
        if (IsLeadSurrogate(codePoint) && source < end && *source != L'\0')
            codePoint = (codePoint << 10) + static_cast<uint32>(*source++) - kPairOffset;
        EncodeUTF8(codePoint, sink);
    }
    return sink.Count();
}

std::wstring UTF8ToWide(const std::string& text) {
    std::wstring result;
    if (const char* failure = Convert(text.c_str(), result, UTF8ToUTF16Units))
        throw new std_exception(failure);
    return result;
}

std::string WideStringToUTF8(const std::wstring& text) {
    std::string result;
    if (const char* failure = Convert(text.c_str(), result, UTF16UnitsToUTF8))
        throw new std_exception(failure);
    return result;
}

std::wstring UTF8ToWideString(const std::string& text) {
    std::wstring result;
    // Throws by value where UTF8ToWide throws a pointer, so a handler written for one does not
    // catch the other.
    if (const char* failure = Convert(text.c_str(), result, UTF8ToUTF16Units))
        throw std_exception(failure);
    return result;
}

int UTF8ToWideResult(const char* text, std::wstring& out) {
    return Convert(text, out, UTF8ToUTF16Units) ? kConversionFailed : 0;
}

bool WideToUTF8Into(const wchar_t* text, std::string& out) {
    return !Convert(text, out, UTF16UnitsToUTF8);
}

bool NormalizeUTF8(const std::string& text, std::string& out) {
    // A lone byte FF becomes U+00FF and comes back as C3 BF. The first half reports failure by
    // throwing a pointer, as UTF8ToWide does; only the second half returns false.
    return WideToUTF8Into(UTF8ToWide(text).c_str(), out);
}

std::string NormalizeUTF8String(const std::string& text) {
    std::wstring wide;
    std::string result;
    // ConvertWhole, unlike Convert, keeps the terminator, so "abc" gives a result of size 4.
    if (!ConvertWhole(text.c_str(), wide, UTF8ToUTF16Units))
        ConvertWhole(wide.c_str(), result, UTF16UnitsToUTF8);
    return result;
}

std::wstring WideFromUTF16(const char16_t* text) {
    return Widen<char16_t>(text);
}

std::wstring WideFromUTF32(const char32_t* text) {
    return Widen<char32_t>(text);
}

std::string WideToUTF8(const wchar_t* text) {
    return EncodeCodePoints<wchar_t>(text);
}

std::string UTF16ToUTF8(const char16_t* text) {
    return EncodeCodePoints<char16_t>(text);
}

std::string UTF32ToUTF8(const char32_t* text) {
    return EncodeCodePoints<char32_t>(text);
}

std::wstring UTF8ToWString(const char* text) {
    return DecodeCodePoints<wchar_t>(text, kMaxCodePoint);
}

std::u16string UTF8ToUTF16(const char* text) {
    // The lower limit makes a code point such as U+1F600 throw, where a cast would cut it to 16
    // bits.
    return DecodeCodePoints<char16_t>(text, kMaxUTF16Unit);
}

std::u32string UTF8ToUTF32(const char* text) {
    return DecodeCodePoints<char32_t>(text, kMaxCodePoint);
}

} // namespace Zorv
