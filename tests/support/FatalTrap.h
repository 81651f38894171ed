#pragma once
// FatalError made catchable in tests: the platform's fatal hook throws
// FatalTrapped carrying the message, so a refusal is an ordinary result.
#include <stdexcept>
#include <string>

#include "platform/Platform.h"

struct FatalTrapped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void ThrowFatal(const char* message) { throw FatalTrapped(message ? message : ""); }

// Runs f and returns the fatal message it raised ("" when none).
template <class F>
std::string FatalMessageOf(F f) {
    try {
        f();
    } catch (const FatalTrapped& e) {
        return e.what();
    }
    return "";
}

// The game's own message of a fatal error: a data file's message is
// followed by " (" where the file really is and what lies there ")".
inline std::string GameMessage(const std::string& fatal) {
    const size_t detail = fatal.find(" (");
    if (detail == std::string::npos || fatal.back() != ')') return fatal;
    return fatal.substr(0, detail);
}

// Runs stmt and expects FatalError with exactly this message (and, for a
// data file, its real place after it).
#define EXPECT_FATAL(stmt, message)                                    \
    do {                                                               \
        try {                                                          \
            stmt;                                                      \
            ADD_FAILURE() << "no FatalError, expected: " << (message); \
        } catch (const FatalTrapped& e) {                              \
            EXPECT_EQ(std::string(message), GameMessage(e.what()));    \
        }                                                              \
    } while (0)
