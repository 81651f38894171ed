#pragma once
// The decimal text of an integer: a leading minus for negative values, no
// leading zeros.
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string IntToString(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}
