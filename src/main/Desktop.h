#pragma once
// The desktop game's run, shared by the programs of the backends with a
// real window: reads the command line and the settings file, plays, and
// gives the exit status.
// showHelp, where given, shows the help text in its own way and says
// whether it did; otherwise the help goes to standard output.
using HelpShower = bool (*)(const char* text);
int Desktop_Main(int argc, char** argv, HelpShower showHelp = nullptr);
