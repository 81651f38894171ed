#include "platform/web/WebRandom.h"

namespace {
constexpr int kWords = 31;
constexpr int kSeparation = 3;

struct State {
    uint32_t words[kWords];
    int front;
    int rear;
};

// One step of the seeding generator: 16807 * x mod (2^31 - 1), computed
// without overflow (Schrage), on the signed value.
constexpr int32_t Lehmer(int32_t x) {
    const int64_t hi = x / 127773;
    const int64_t lo = x % 127773;
    int64_t word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    return static_cast<int32_t>(word);
}

constexpr int32_t Step(State& s) {
    s.words[s.front] += s.words[s.rear];
    const int32_t result = static_cast<int32_t>(s.words[s.front] >> 1);
    s.front = (s.front + 1) % kWords;
    s.rear = (s.rear + 1) % kWords;
    return result;
}

constexpr State Seeded(uint32_t seed) {
    State s{};
    int32_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
    s.words[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < kWords; ++i) {
        word = Lehmer(word);
        s.words[i] = static_cast<uint32_t>(word);
    }
    s.front = kSeparation;
    s.rear = 0;
    for (int i = 0; i < kWords * 10; ++i) Step(s);
    return s;
}

// rand() before any srand() is seeded with 1; constant-initialised, so it
// holds before any constructor runs.
State g_state = Seeded(1);
}  // namespace

void WebRandom_Seed(uint32_t seed) { g_state = Seeded(seed); }
int32_t WebRandom_Next() { return Step(g_state); }

#ifdef __EMSCRIPTEN__
// In place of the C library's: the linker then takes these and never the
// library's own.
extern "C" int rand(void) { return WebRandom_Next(); }
extern "C" void srand(unsigned seed) { WebRandom_Seed(seed); }
#endif
