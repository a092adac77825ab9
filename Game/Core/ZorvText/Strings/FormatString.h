#pragma once

#include "ZorvStandard/Types.h"

#include <array>
#include <type_traits>

// A printf with numbered placeholders that knows its arguments' types, for `char`, `wchar_t`, `char16_t` and
// `char32_t` text. "%2" is the second argument, "%2$-8x" the same with a printf specification, and "%-8x" the
// next one in turn; "*" and "*3$" take a width or precision from an argument. A conversion or length
// modifier that does not suit the argument is corrected, but none is added: "%1$x" prints 32 bits.

namespace Zorv {

/// The units that a buffer for one specification needs.
inline constexpr uint_size kFormatSpecSize = 64;

/// One placeholder, as handed to its argument's adapter.
template <typename Char = char>
struct FormatArgContext {
    Char* output = nullptr;
    uint_size written = 0; ///< Units in front of `output`.
    uint_size room = 0;    ///< Units from `output` on, the terminator's included.
    Char* spec = nullptr;  ///< Terminated, without argument numbers.
    uint_size specLength = 0;
    const char* allowed = "";        ///< Set by the adapter: the conversions that suit, the default first.
    char conversion = 0;             ///< The one that was used.
    const char* lengthModifier = ""; ///< Set by the adapter when its type needs one.
    const void* value = nullptr;
    int starValue2 = 0; ///< The width, when there are two stars.
    int starValue1 = 0; ///< The precision, or the value of the only star.
    uint32 starCount = 0;
};

/// The adapter for one argument.
template <typename Char = char>
struct FormatArgInfo {
    int (*format)(FormatArgContext<Char>* context); ///< Returns the units written.
    int (*toInteger)(const void* value);
    uint32 isInteger; ///< Non-zero when the argument may serve a star.
};

/// Formats into `size` units and always terminates. `args[i]` points at the value that `infos[i]` adapts.
/// Returns the length of the result. A full buffer, a malformed placeholder, a missing argument or a star
/// that is no integer ends the text there.
template <typename Char>
uint_size FormatStringImpl(Char* out, uint_size size, const Char* format, const FormatArgInfo<Char>* infos,
                           const void* const* args, uint_size count);

/// Reads the placeholder at `cursor` into `spec` (kFormatSpecSize units) and moves past it. Argument numbers
/// count from 1, and a star's is 0 when there is none. False when `spec` would reach 60 units.
template <typename Char>
bool ParseFormatSpec(const Char** cursor, Char* spec, uint_size* specLength, unsigned* widthStar,
                     unsigned* precisionStar, unsigned* argument, unsigned* nextArgument, uint_size count);

/// The step of ParseFormatSpec that appends a width or a precision.
template <typename Char>
bool ParseFormatNumber(const Char** cursor, Char* spec, uint_size* specLength, unsigned* star,
                       unsigned* nextArgument);

/// For adapters: prints one value. Pass the context's `starValue2` and `starValue1`, then the value.
/// Returns the units written or, for `char` and `wchar_t`, the whole room when the text did not fit.
template <typename Char>
int FormatArgument(FormatArgContext<Char>* context, ...);

namespace Detail {

/// How printf takes a type.
template <typename Value>
struct FormatTraits;

// clang-format off
template <> struct FormatTraits<const char*>        { static constexpr const char *kAllowed = "s",       *kModifier = ""; };
template <> struct FormatTraits<int>                { static constexpr const char *kAllowed = "dciouxX", *kModifier = ""; };
template <> struct FormatTraits<unsigned int>       { static constexpr const char *kAllowed = "ucdioxX", *kModifier = ""; };
template <> struct FormatTraits<long>               { static constexpr const char *kAllowed = "dciouxX", *kModifier = "l"; };
template <> struct FormatTraits<unsigned long long> { static constexpr const char *kAllowed = "ucdioxX", *kModifier = "ll"; };
// clang-format on

} // namespace Detail

/// The adapters for `const char*`, `int`, `unsigned int`, `long` and `unsigned long long`. A string is read
/// as UTF-8 for 16-bit and 32-bit output, and by the C library's locale for `wchar_t`.
template <typename Value>
struct FormatArg {
    template <typename Char>
    static int Format(FormatArgContext<Char>* context) {
        context->allowed = Detail::FormatTraits<Value>::kAllowed;
        context->lengthModifier = Detail::FormatTraits<Value>::kModifier;
        return FormatArgument(context, context->starValue2, context->starValue1,
                              *static_cast<const Value*>(context->value));
    }

    static int ToInteger([[maybe_unused]] const void* value) {
        if constexpr (std::is_integral_v<Value>)
            return static_cast<int>(*static_cast<const Value*>(value));
        return 0;
    }

    template <typename Char>
    static constexpr FormatArgInfo<Char> kInfo = {Format<Char>, ToInteger, std::is_integral_v<Value>};
};

/// FormatStringImpl with its two tables made from the arguments.
template <typename Char, typename... Values>
uint_size FormatString(Char* out, uint_size size, const Char* format, Values... values) {
    static constexpr std::array<FormatArgInfo<Char>, sizeof...(Values)> kInfos = {
        FormatArg<Values>::template kInfo<Char>...};
    const std::array<const void*, sizeof...(Values)> args = {&values...};
    return FormatStringImpl(out, size, format, kInfos.data(), args.data(), sizeof...(Values));
}

} // namespace Zorv
