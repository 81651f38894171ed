#pragma once
// The desktop game's run, shared by the programs of the backends with a
// real window: reads the command line and the settings file, plays, and
// gives the exit status.
int Desktop_Main(int argc, char** argv);
