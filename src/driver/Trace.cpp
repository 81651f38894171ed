// One trace line per pass: a JSON object of what the game showed about itself.
#include "driver/Trace.h"

#include <cstdio>
#include <cstring>

namespace {
// Appends like snprintf into a bounded buffer while counting the full length.
struct Writer {
    char* out;
    size_t cap;
    // Grows by the full text even when nothing fits, so the final value is the size the whole line
    // needs.
    size_t length;

    void Raw(const char* text) {
        const size_t n = std::strlen(text);
        // One byte stays reserved for the NUL. With cap 8 and length 5 the room is 2, so "null"
        // adds "nu" and length becomes 9; later calls then copy nothing.
        if (cap && length + 1 < cap) {
            const size_t room = cap - 1 - length;
            std::memcpy(out + length, text, n < room ? n : room);
        }
        length += n;
    }
    void Int(int32_t value) {
        if (value == PROBE_NULL) {
            Raw("null");
            return;
        }
        // By hand: a trace line holds dozens of numbers, and snprintf was
        // most of the cost of writing it.
        char digits[16];
        // Digits are laid down backwards from the end of the buffer, the NUL first. Ten digits, a
        // sign and the NUL need 12 of the 16 bytes.
        char* p = digits + sizeof digits;
        *--p = '\0';
        // Negating as unsigned stays defined for the lowest int32_t, whose magnitude 2147483648
        // has no positive int32_t.
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        // The body runs before the test so that 0 still yields one digit; 305 gives 5, 0, 3 from
        // right to left.
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) *--p = '-';
        Raw(p);
    }
    // Writes its own leading comma, so it can't be the first member of the object; that is why
    // "pass" is written by hand.
    void Field(const char* name, int32_t value) {
        Raw(",\"");
        Raw(name);
        Raw("\":");
        Int(value);
    }
    void Actor(const ActorProbe& a, bool ghost) {
        // x alone decides whether the actor is absent; a null in another field is written inside
        // the array.
        if (a.x == PROBE_NULL) {
            Raw("null");
            return;
        }
        Raw("[");
        Int(a.x);
        Raw(",");
        Int(a.y);
        Raw(",");
        Int(a.dir);
        Raw(",");
        Int(a.anim);
        if (ghost) {
            Raw(",");
            Int(a.frightened);
            Raw(",");
            Int(a.flashing);
        }
        Raw("]");
    }
    void Finish() {
        if (cap) out[length < cap ? length : cap - 1] = '\0';
    }
};

const char* EventName(SoundEvent e) {
    switch (e) {
        case SND_EVENT_START: return "start";
        case SND_EVENT_RESUME: return "resume";
        case SND_EVENT_STOP: return "stop";
    }
    // Reached for a value outside the enum, so Raw still gets a valid string.
    return "stop";
}
}  // namespace

size_t Trace_FormatLine(char* out, size_t cap, int32_t pass, const PassProbe& probe,
                                const SoundRecord* sounds, size_t soundCount) {
    // A null out becomes capacity 0, which turns the call into a pure measurement.
    Writer w{out, out ? cap : 0, 0};
    w.Raw("{\"pass\":");
    w.Int(pass);
    w.Field("frame", probe.frame);
    w.Field("state", probe.state);
    w.Field("level", probe.level);
    w.Field("levelIndex", probe.levelIndex);
    w.Field("score", probe.score);
    w.Field("lives", probe.lives);
    w.Field("pillsLeft", probe.pillsLeft);
    w.Field("bonus", probe.bonus);
    w.Raw(",\"player\":");
    w.Actor(probe.player, false);
    w.Raw(",\"ghosts\":[");
    for (int i = 0; i < 4; ++i) {
        if (i) w.Raw(",");
        w.Actor(probe.ghosts[i], true);
    }
    w.Raw("],\"mouse\":");
    if (probe.mouseX == PROBE_NULL) {
        w.Raw("null");
    } else {
        w.Raw("[");
        w.Int(probe.mouseX);
        w.Raw(",");
        w.Int(probe.mouseY);
        w.Raw("]");
    }
    w.Raw(",\"sounds\":[");
    for (size_t i = 0; sounds && i < soundCount; ++i) {
        if (i) w.Raw(",");
        w.Raw("[");
        w.Int(sounds[i].index);
        w.Raw(",\"");
        w.Raw(EventName(sounds[i].event));
        w.Raw("\"]");
    }
    w.Raw("]}\n");
    w.Finish();
    // Excludes the NUL: a buffer needs one byte more than this.
    return w.length;
}
