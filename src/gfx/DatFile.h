#pragma once
// Reading helpers shared by the text descriptors (.dat files, the palette):
// bounded atoi-style numbers, "=" value lines and separated fields.
#include <cstdint>

// Line buffers: 99 characters for .dat lines, 19 for palette lines.
constexpr int DAT_LINE_SIZE = 100;
constexpr int PAL_LINE_SIZE = 20;

// atoi rules over [begin, end): leading white space, an optional sign, digits
// up to the first other character; no digits give 0. Saturates at the int32
// limits instead of overflowing.
int32_t DatToInt(const char* begin, const char* end);
int32_t DatToInt(const char* text);

// The text after the first '=' of a line, or the whole line without one.
const char* DatValue(const char* line);

// Reads `count` numbers from a line cut by `sep`: field 0 is the text before
// the first separator (the whole line if there is none); field k in between
// lies between separators k and k + 1 and reads 0 when either is missing; the
// last field is the text after the line's last separator, 0 without one.
void DatFields(const char* line, char sep, int32_t* out, int count);
