// vornix-headless: the real game on the headless machine, driven by a script.
#include "app/GameApp.h"
#include "driver/Driver.h"
#include "platform/File.h"
#include "platform/Platform.h"

namespace {
void ProbeGame(PassProbe& probe) { theApp.GetGame().FillProbe(probe); }
}  // namespace

int main(int argc, char** argv) {
#ifdef VX_FIND_DATA
    // The data from where the program is, as the desktop game finds it.
    // Installed, the replay tool reads the player's table but never saves
    // into it: a replayed name entry is not the player's.
    const bool installed = File_UseDesktopLayout(nullptr) == FILE_LAYOUT_INSTALLED;
#else
    const bool installed = false;  // the data/ of the current directory
#endif
    const int early = Driver_Start(argc, argv, ProbeGame, installed);
    if (early >= 0) return early;
    if (!Sys_Startup()) return Driver_Finish(1);
    theApp.InitInstance();
    const int code = theApp.Run();
    Sys_Shutdown();
    return Driver_Finish(code);
}
