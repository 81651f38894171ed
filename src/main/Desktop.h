#pragma once
// The desktop game's run, shared by the programs of the backends with a
// real window: reads the command line and the settings file, plays, and
// gives the exit status.
// showHelp, where given, shows the help text (or, when error is set, a
// usage error and the usage) in its own way and says whether it did;
// otherwise the help goes to standard output, a usage error to standard
// error.
using HelpShower = bool (*)(const char* text, bool error);
int Desktop_Main(int argc, char** argv, HelpShower showHelp = nullptr);
