// The web program's entry: the game in a page on the web backend; with
// index.html?script=NAME, the headless driver's scripted run in the page.
#include "app/GameApp.h"
#include "driver/PageDriver.h"
#include "platform/Platform.h"
#include "platform/web/Web.h"

namespace {
void ProbeGame(PassProbe& probe) { theApp.GetGame().FillProbe(probe); }
}  // namespace

int main(int, char**) {
    if (!Sys_Startup()) return 1;
    const int early = PageDriver_Start(ProbeGame);
    if (early >= 0) return early;
    theApp.InitInstance();
    const int code = theApp.Run();
    Sys_Shutdown();
    if (Web_ScriptText(nullptr)) return PageDriver_Finish(code);
    Web_GameEnded(code);
    return code;
}
