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

// Runs stmt and expects FatalError with exactly this message.
#define EXPECT_FATAL(stmt, message)                                    \
    do {                                                               \
        try {                                                          \
            stmt;                                                      \
            ADD_FAILURE() << "no FatalError, expected: " << (message); \
        } catch (const FatalTrapped& e) {                              \
            EXPECT_EQ(std::string(message), e.what());                 \
        }                                                              \
    } while (0)
