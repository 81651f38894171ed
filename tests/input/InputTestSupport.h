#pragma once
// Shared set-up of the input tests: a fresh headless backend with a main
// window, and fatal errors turned into exceptions carrying the message.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/Platform.h"
#include "platform/headless/Headless.h"

[[noreturn]] inline void ThrowFatal(const char* message) { throw std::runtime_error(message); }

class HeadlessInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless_Reset();
        Sys_SetFatalHook(ThrowFatal);
        Sys_CreateMainWindow("input test");
    }
    void TearDown() override {
        Headless_Reset();
        Sys_SetFatalHook(nullptr);
    }
};

// Runs f and returns the fatal message it raised ("" when none).
template <class F>
std::string FatalMessageOf(F f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}
