#pragma once

// Whether this build runs under AddressSanitizer: its shadow memory defeats
// an address-space limit and makes memory and time figures meaningless.
// GCC says so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_TEST_SANITIZED 1
#endif
#endif

namespace support {
#ifdef VX_TEST_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
}  // namespace support
