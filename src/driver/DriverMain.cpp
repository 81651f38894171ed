// vornix-headless: the real game on the headless machine, driven by a script.
#include "app/GameApp.h"
#include "driver/Driver.h"
#include "platform/Platform.h"

namespace {
void ProbeGame(PassProbe& probe) { theApp.GetGame().FillProbe(probe); }
}  // namespace

int main(int argc, char** argv) {
    const int early = Driver_Start(argc, argv, ProbeGame);
    if (early >= 0) return early;
    if (!Sys_Startup()) return Driver_Finish(1);
    theApp.InitInstance();
    const int code = theApp.Run();
    Sys_Shutdown();
    return Driver_Finish(code);
}
