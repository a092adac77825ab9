#include "ZorvText/Strings/FormatString.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvStandard/SystemHooks/WideStringFunctions.h"
#include "ZorvText/Strings/UTF8.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace Zorv {
namespace {

constexpr uint_size kMaxSpecLength = 59;
constexpr std::string_view kFlags = "-+ #0";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLengthModifiers = "hlLjzt";

template <typename Char>
bool IsOneOf(Char unit, std::string_view letters) {
    return std::any_of(letters.begin(), letters.end(),
                       [unit](char letter) { return unit == static_cast<Char>(letter); });
}

/// Reads a number that starts with 1 to 9; 0 when there is none.
template <typename Char>
unsigned ReadArgumentNumber(const Char*& cursor) {
    uint64 number = 0;
    if (*cursor != '0') {
        for (; IsOneOf(*cursor, kDigits); ++cursor)
            number = std::min<uint64>(number * 10 + static_cast<unsigned>(*cursor - '0'), UINT_MAX);
    }
    return static_cast<unsigned>(number);
}

/// Moves units from the format into a specification, and remembers when that grew too long.
template <typename Char>
class SpecCopier {
public:
    SpecCopier(const Char*& cursor, Char* spec, uint_size& length)
        : mCursor(cursor), mSpec(spec), mLength(length) {}

    void Copy() {
        if (mLength <= kMaxSpecLength)
            mSpec[mLength++] = *mCursor;
        ++mCursor;
    }

    bool CopyOneOf(std::string_view letters) {
        const bool found = IsOneOf(*mCursor, letters);
        if (found)
            Copy();
        return found;
    }

    void CopyAllOf(std::string_view letters) {
        while (CopyOneOf(letters)) {
        }
    }

    bool Fits() const { return mLength <= kMaxSpecLength; }

private:
    const Char*& mCursor;
    Char* mSpec;
    uint_size& mLength;
};

/// Room for a specification with both stars written out as numbers.
using PrintfSpec = std::array<char, 2 * kFormatSpecSize>;

/// The modifier under which printf reads no more than the adapter passed.
std::string_view ChooseModifier(std::string_view written, std::string_view needed, char conversion) {
    if (conversion == 'c')
        return {};
    const bool readsAtMostAnInt = written.empty() || written.front() == 'h';
    return IsOneOf(conversion, "diouxX") && readsAtMostAnInt ? written : needed;
}

/// What printf gets as its format. Stars are written out, so the value is its only argument.
template <typename Char>
PrintfSpec CompleteSpec(FormatArgContext<Char>& context, int starValue2, int starValue1) {
    const bool bare = context.specLength <= 1;
    const uint_size bodyLength = bare ? 1 : std::min(context.specLength, kMaxSpecLength) - 1;
    const auto last = static_cast<char>(context.spec[bodyLength]);
    context.conversion = !bare && IsOneOf(last, context.allowed) ? last : context.allowed[0];

    PrintfSpec spec = {};
    char* end = spec.data();
    char written[3] = {};
    for (uint_size i = 0; i < bodyLength; ++i) {
        const auto unit = static_cast<char>(context.spec[i]);
        if (IsOneOf(unit, kLengthModifiers)) {
            written[written[0] != '\0'] = unit;
        } else if (unit != '*') {
            *end++ = unit;
        } else {
            const bool isPrecision = context.spec[i - 1] == '.';
            const int value = isPrecision || context.starCount < 2 ? starValue1 : starValue2;
            if (isPrecision && value < 0)
                --end; // A negative precision counts as none.
            else
                end = std::to_chars(end, spec.data() + spec.size(), value).ptr;
        }
    }

    const std::string_view needed = context.lengthModifier;
    const std::string_view modifier = bare ? needed : ChooseModifier(written, needed, context.conversion);
    *std::copy(modifier.begin(), modifier.end(), end) = context.conversion;
    return spec;
}

int Print(char* out, uint_size room, const PrintfSpec& spec, va_list value) {
    const int length = std::vsnprintf(out, room, spec.data(), value);
    if (length < 0)
        std::fill_n(out, room, '\0');
    return length >= 0 && static_cast<uint_size>(length) < room ? length : static_cast<int>(room);
}

int Print(wchar_t* out, uint_size room, const PrintfSpec& spec, va_list value) {
    std::array<wchar_t, std::tuple_size_v<PrintfSpec>> wideSpec;
    std::copy(spec.begin(), spec.end(), wideSpec.begin());
    // A failed wide print does not say how far it came.
    std::fill_n(out, room, L'\0');
    const int length = std_vswprintf(out, room, wideSpec.data(), value);
    return length >= 0 ? length : static_cast<int>(room);
}

/// For 16-bit and 32-bit text: prints as UTF-8 and copies the code points up to the first invalid one.
template <typename Char>
int Print(Char* out, uint_size room, const PrintfSpec& spec, va_list value) {
    char text[4096] = "";
    std::vsnprintf(text, std::min<std::size_t>(room, sizeof text - 1), spec.data(), value);

    // No code point has more units than bytes, so what was printed fits.
    int count = 0;
    const auto put = [&](uint32 unit) { out[count++] = static_cast<Char>(unit); };
    const char* cursor = text;
    const char* const end = text + std_strlen(text);
    for (uint32 codePoint = 0; DecodeUTF8Strict(&cursor, end, &codePoint) == kUTF8Valid;) {
        if constexpr (std::is_same_v<Char, char16_t>)
            EncodeUTF16(codePoint, put);
        else
            put(codePoint);
    }
    return count;
}

} // namespace

template <typename Char>
bool ParseFormatNumber(const Char** cursor, Char* spec, uint_size* specLength, unsigned* star,
                       unsigned* nextArgument) {
    SpecCopier copier(*cursor, spec, *specLength);
    if (**cursor == '-')
        ++*cursor;
    if (!copier.CopyOneOf("*")) {
        copier.CopyAllOf(kDigits);
    } else if (const unsigned number = ReadArgumentNumber(*cursor); number != 0 && **cursor == '$') {
        ++*cursor;
        *star = number;
    } else {
        *star = (*nextArgument)++;
    }
    return copier.Fits();
}

template <typename Char>
bool ParseFormatSpec(const Char** cursor, Char* spec, uint_size* specLength, unsigned* widthStar,
                     unsigned* precisionStar, unsigned* argument, unsigned* nextArgument, uint_size count) {
    *specLength = *widthStar = *precisionStar = *argument = 0;
    SpecCopier copier(*cursor, spec, *specLength);
    copier.Copy();

    // A number that names no argument is a width.
    const Char* afterNumber = *cursor;
    if (const unsigned number = ReadArgumentNumber(afterNumber); number != 0 && number <= count) {
        *argument = number;
        *cursor = afterNumber;
        if (**cursor != '$')
            return true;
        ++*cursor;
    }

    copier.CopyAllOf(kFlags);
    ParseFormatNumber(cursor, spec, specLength, widthStar, nextArgument);
    if (copier.CopyOneOf("."))
        ParseFormatNumber(cursor, spec, specLength, precisionStar, nextArgument);
    const Char modifier = **cursor;
    if (copier.CopyOneOf(kLengthModifiers) && **cursor == modifier)
        copier.CopyOneOf("hl");
    if (**cursor != Char())
        copier.Copy();

    if (*argument == 0)
        *argument = (*nextArgument)++;
    return copier.Fits();
}

template <typename Char>
int FormatArgument(FormatArgContext<Char>* context, ...) {
    va_list args;
    va_start(args, context);
    const int starValue2 = va_arg(args, int);
    const int starValue1 = va_arg(args, int);
    const int count =
        Print(context->output, context->room, CompleteSpec(*context, starValue2, starValue1), args);
    va_end(args);
    return count;
}

template <typename Char>
uint_size FormatStringImpl(Char* out, uint_size size, const Char* format, const FormatArgInfo<Char>* infos,
                           const void* const* args, uint_size count) {
    if (size == 0)
        return 0;

    uint_size written = 0;
    unsigned nextArgument = 1;
    while (*format != Char() && written < size) {
        if (format[0] != '%' || format[1] == '%') {
            out[written++] = *format;
            format += *format == '%' ? 2 : 1;
            continue;
        }

        Char spec[kFormatSpecSize] = {};
        FormatArgContext<Char> context{
            .output = out + written, .written = written, .room = size - written, .spec = spec};
        const auto takeStar = [&](unsigned star) {
            if (star == 0)
                return true;
            if (star > count || !infos[star - 1].isInteger)
                return false;
            (context.starCount++ == 0 ? context.starValue1 : context.starValue2) =
                infos[star - 1].toInteger(args[star - 1]);
            return true;
        };

        unsigned widthStar = 0, precisionStar = 0, argument = 0;
        if (!ParseFormatSpec(&format, spec, &context.specLength, &widthStar, &precisionStar, &argument,
                             &nextArgument, count) ||
            argument > count || !takeStar(precisionStar) || !takeStar(widthStar))
            break;
        context.value = args[argument - 1];
        written += std::min(static_cast<uint_size>(infos[argument - 1].format(&context)), size - written);
    }

    written = std::min(written, size - 1);
    out[written] = Char();
    return written;
}

#define ZORV_INSTANTIATE_FORMATTER(Char)                                                                     \
    template bool ParseFormatNumber(const Char**, Char*, uint_size*, unsigned*, unsigned*);                  \
    template bool ParseFormatSpec(const Char**, Char*, uint_size*, unsigned*, unsigned*, unsigned*,          \
                                  unsigned*, uint_size);                                                     \
    template int FormatArgument(FormatArgContext<Char>*, ...);                                               \
    template uint_size FormatStringImpl(Char*, uint_size, const Char*, const FormatArgInfo<Char>*,           \
                                        const void* const*, uint_size)

ZORV_INSTANTIATE_FORMATTER(char);
ZORV_INSTANTIATE_FORMATTER(wchar_t);
ZORV_INSTANTIATE_FORMATTER(char16_t);
ZORV_INSTANTIATE_FORMATTER(char32_t);

} // namespace Zorv
