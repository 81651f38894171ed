// The world's tests drive the real frame clock, which lives in the game
// library this test executable does not link.
#include "game/FrameTimer.cpp"  // NOLINT(bugprone-suspicious-include)
