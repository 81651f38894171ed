#pragma once
// Counts heap allocations: the program that links this library gets a
// global operator new that counts while counting is on (plain malloc and
// free underneath). An observer sees each counted allocation; what it
// allocates itself is not counted.
#include <cstddef>

void AllocCounter_SetCounting(bool on);
bool AllocCounter_Counting();
long AllocCounter_Count();  // counted since the last reset
void AllocCounter_Reset();
void AllocCounter_SetObserver(void (*observer)(size_t size));
