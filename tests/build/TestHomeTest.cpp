// Every test runs with the canary home (tests/home_canary.py), gtest's
// discovered tests too: the one a test that forgot its own scratch
// directories would touch, checked after the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
TEST(TestHome, EveryTestRunsWithTheCanaryHome) {
    const std::string home = VX_BINARY_DIR "/canary-home";
    const struct {
        const char* name;
        std::string want;
    } vars[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
    };
    for (const auto& v : vars) {
        const char* got = std::getenv(v.name);
        EXPECT_EQ(v.want, got ? got : "(unset)") << v.name;
    }
}
}  // namespace
