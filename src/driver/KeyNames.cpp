// The headless script's key names: the name column of the key table.
#include "driver/KeyNames.h"

#include <cstdint>
#include <cstring>

#include "platform/KeyTable.h"

namespace {
struct KeyName {
    const char* name;
    uint8_t scanCode;
};

constexpr KeyName kKeys[] = {
#define VX_KEY_NAME(NAME, SC, SDL, DOM) {#NAME, SC},
    VX_KEY_TABLE(VX_KEY_NAME)
#undef VX_KEY_NAME
};
}  // namespace

int KeyName_ToScanCode(const char* name) {
    if (!name) return -1;
    for (const KeyName& k : kKeys)
        if (std::strcmp(k.name, name) == 0) return k.scanCode;
    return -1;
}

const char* KeyName_FromScanCode(int scanCode) {
    for (const KeyName& k : kKeys)
        if (k.scanCode == scanCode) return k.name;
    return nullptr;
}
