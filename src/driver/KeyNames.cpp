// The headless script's key names: the name column of the key table.
#include "driver/KeyNames.h"

#include "platform/KeyTable.h"

int KeyName_ToScanCode(const char* name) { return KeyTable_Find(&KeyTableText::name, name); }

const char* KeyName_FromScanCode(int scanCode) {
    for (const KeyTableText& k : kKeyTableText)
        if (k.scanCode == scanCode) return k.name;
    return nullptr;
}
