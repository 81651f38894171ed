// The key table: key index -> PC set-1 scan code (extended keys 0x80 | code).
#include "input/Keys.h"

#include <array>
#include <cstdint>

#include "platform/KeyTable.h"

namespace {
// Index 40 is an empty slot (0) and Scroll Lock is not tracked.
constexpr std::array<uint8_t, KEY_COUNT> MakeScanCodes() {
    std::array<uint8_t, KEY_COUNT> codes{};
#define VX_KEY_SCAN_CODE(NAME, SC, SDL, DOM) codes[KEY_##NAME] = SC;
    VX_KEY_TABLE(VX_KEY_SCAN_CODE)
#undef VX_KEY_SCAN_CODE
    return codes;
}
constexpr std::array<uint8_t, KEY_COUNT> kScanCodes = MakeScanCodes();
static_assert(KEY_TABLE_SIZE == KEY_COUNT - 1, "one row per key index but the empty slot");
}  // namespace

int KeyScanCode(int key) {
    if (key < 0 || key >= KEY_COUNT) return 0;
    return kScanCodes[key];
}
