#include "core/Random.h"

#include "platform/Platform.h"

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

// Constant-initialised, so the seed of 1 holds before any constructor runs
// (the maze draws its wall tiles before the game seeds the generator).
State g_state = Seeded(1);
RandomDraw g_randomDraw = nullptr;
}  // namespace

void Random_Seed(uint32_t seed) { g_state = Seeded(seed); }
int32_t Random_Next() { return Step(g_state); }

void SeedRandom() { Random_Seed(Sys_GetRandomSeed()); }

void SetRandomDraw(RandomDraw draw) { g_randomDraw = draw; }

int RandomRange(int a, int b) {
    if (a == b) return a;
    if (RandomDraw draw = g_randomDraw) return draw(a, b);
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    // 64-bit, so the widest ranges neither overflow nor divide by zero.
    const int64_t span = static_cast<int64_t>(hi) - lo + 1;
    return static_cast<int>(lo + static_cast<int64_t>(Random_Next()) % span);
}
