// The web program's entry: the game in a page on the web backend; with
// index.html?script=NAME, the headless driver's scripted run in the page.
#include "app/GameApp.h"
#include "driver/PageDriver.h"
#include <ctime>
#include <vector>

#include "driver/Png.h"
#include "platform/Platform.h"
#include "platform/Screenshot.h"
#include "platform/web/Web.h"

namespace {
void ProbeGame(PassProbe& probe) { theApp.GetGame().FillProbe(probe); }

// F12 in the page: the frame as a PNG download, named by the date and time.
ShotResult DownloadScreenshot(const uint8_t* pixels, int pitch, const uint8_t rgb[768]) {
    std::vector<uint8_t> png;
    if (!Png_Encode(&png, pixels, 640, 480, pitch, rgb)) return SHOT_FAILED;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[48];
    std::strftime(name, sizeof name, "vornix_%Y-%m-%d_%H-%M-%S.png", &local);
    Web_Download(name, png.data(), png.size());
    return SHOT_SAVED;
}

int GameScreen() { return theApp.GetGame().GetState(); }
}  // namespace

int main(int, char**) {
    if (!Sys_Startup()) return 1;
    const int early = PageDriver_Start(ProbeGame);
    if (early >= 0) return early;
    // A scripted page keeps no screenshots, as the driver keeps none.
    if (!Web_ScriptText(nullptr)) Shot_SetHook(DownloadScreenshot);
    Web_SetScreenProbe(GameScreen);
    theApp.InitInstance();
    const int code = theApp.Run();
    Sys_Shutdown();
    if (Web_ScriptText(nullptr)) return PageDriver_Finish(code);
    Web_GameEnded(code);
    return code;
}
