#pragma once
// Whether this test is built with AddressSanitizer, which maps terabytes of
// shadow memory and treats a failed allocation as an error of its own: tests
// that limit the address space (RLIMIT_AS) do not apply to such a build.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
