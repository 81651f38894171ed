// The settings file, which players edit by hand and dotfile managers carry
// around: whatever it holds, the settings read from it, written whole and
// read again, are the same; and the file rewritten with them (its own lines
// kept where their values stand) reads as exactly those settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Settings.h"

namespace {
void Check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PSettings read;
    Settings_Parse(text, read, nullptr);
    Check(Bind_IsValid(read.bindings));

    PSettings again;
    Check(Settings_Parse(Settings_Format(read), again, nullptr));
    Check(again == read);

    const std::string updated = Settings_Update(text, read);
    PSettings back;
    Settings_Parse(updated, back, nullptr);
    Check(back == read);
    // Nothing to change: the file stays as it was, line for line.
    Check(Settings_Update(updated, read) == updated);
    return 0;
}
