#pragma once
// Shared set-up of the input tests: a fresh headless backend with a main
// window, and fatal errors turned into exceptions carrying the message.
#include "support/FatalTrap.h"
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/Platform.h"
#include "platform/headless/Headless.h"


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

