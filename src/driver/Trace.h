#pragma once
// One trace line per pass: a JSON object of what the game showed about
// itself and what the sounds did. Formatted into memory; needs no backend.
#include <cstddef>
#include <cstdint>

#include "game/GameProbe.h"
#include "platform/Audio.h"

struct SoundRecord {
    int32_t index;
    SoundEvent event;
};

// Formats one trace line (with its '\n') into out like snprintf: returns the
// length the whole line needs; writes at most cap - 1 characters and a NUL.
size_t Trace_FormatLine(char* out, size_t cap, int32_t pass, const PassProbe& probe, const SoundRecord* sounds,
                        size_t soundCount);
