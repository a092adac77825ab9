#pragma once

// Which sanitizer this build runs under, for the few cases that one of them cannot follow.

#ifdef __has_feature
#define ZORV_HAS_FEATURE(name) __has_feature(name)
#else
#define ZORV_HAS_FEATURE(name) 0
#endif

namespace Zorv::Testing {

#if defined(__SANITIZE_ADDRESS__) || ZORV_HAS_FEATURE(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__) || ZORV_HAS_FEATURE(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

} // namespace Zorv::Testing
