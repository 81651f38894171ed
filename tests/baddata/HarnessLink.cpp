// The whole-game harness is shared with the scenario tests; it is compiled
// into this suite as well so each test executable stays self-contained.
#include "scenario/Harness.cpp"
