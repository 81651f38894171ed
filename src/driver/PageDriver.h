#pragma once
// The headless driver's run in a page (index.html?script=NAME): the same
// script, read by the same reader, replayed into the web machine on its
// virtual clock; every pass's trace line and the shots (PNG, by the same
// encoder) go to the page instead of files.
#include "driver/Driver.h"

// Starts the run when the page was opened with a script. Returns -1 to go on
// (also for a normal game), or the status to end with at once (a bad
// script: the page says why).
int PageDriver_Start(DriverProbe probe);
// After the game ended with `status`: tells the page the run is done.
int PageDriver_Finish(int status);
