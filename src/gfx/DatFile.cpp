/*
 * Turns descriptor text into numbers with no error result: null text or text without digits reads
 * as 0, DatFields cuts a line at its separators and passes the pieces to DatToInt, and DatValue
 * gives callers the text to pass there.
 */
#include "gfx/DatFile.h"

#include <algorithm>
#include <cstring>


namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

int32_t DatToInt(const char* begin, const char* end) {
    if (!begin) return 0;
    const char* p = begin;
    while (p < end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // Accumulate the magnitude with one step of headroom so INT32_MIN is exact.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Capped after each digit, so the 64-bit product cannot overflow however long the number
        // is: 99999999999 ends as INT32_MAX.
        if (value > limit) value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t DatToInt(const char* text) { return text ? DatToInt(text, text + std::strlen(text)) : 0; }

const char* DatValue(const char* line) {
    if (!line) return "";
    const char* eq = std::strchr(line, '=');
    return eq ? eq + 1 : line;
}

// The fields are cleared first, so those not found stay 0. The last one is looked up from the end
// of the line: "7,8" read as three fields cut by a comma gives 7, 0 and 8.
void DatFields(const char* line, char sep, int32_t* out, int count) {
    if (!out || count <= 0) return;
    for (int i = 0; i < count; ++i) out[i] = 0;
    if (!line) return;
    const char* end = line + std::strlen(line);
    const char* first = std::strchr(line, sep);
    out[0] = DatToInt(line, first ? first : end);
    if (count == 1 || !first) return;

    // Middle fields, each bounded by the separator that starts it and the next.
    const char* start = first;
    for (int i = 1; i < count - 1 && start; ++i) {
        const char* next = std::strchr(start + 1, sep);
        if (next) out[i] = DatToInt(start + 1, next);
        start = next;
    }
    const char* last = std::strrchr(line, sep);
    out[count - 1] = DatToInt(last + 1, end);
}
