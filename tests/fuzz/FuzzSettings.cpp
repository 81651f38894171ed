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

// The first four bytes (when there are so many) say what the player then
// changes; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t head = size < 4 ? 0 : 4;
    const std::string text(reinterpret_cast<const char*>(data) + head, size - head);
    PSettings read;
    Settings_Parse(text, read, nullptr);
    Check(Bind_IsValid(read.bindings));

    PSettings again;
    Check(Settings_Parse(Settings_Format(read), again, nullptr));
    Check(again == read);

    PSettings changed = read;
    if (head) {
        if (data[0] & 0x80) changed.musicVolume = data[0] % 101;
        if (data[1] & 0x80) changed.soundVolume = data[1] % 101;
        if (data[2] & 0x80) changed.fullscreen = (data[2] & 1) != 0;
        if (data[3] & 0x80) changed.windowScale = data[3] % (SETTINGS_MAX_SCALE + 1);
        if (data[3] & 0x40) changed.bindings = Bind_Defaults();
    }
    const std::string updated = Settings_Update(text, changed);
    PSettings back;
    Settings_Parse(updated, back, nullptr);
    Check(back == changed);
    // Nothing more to change: the file stays as it is, line for line.
    Check(Settings_Update(updated, changed) == updated);
    return 0;
}
