// The desktop game's entry, on the SDL2 backend.
#include "app/GameApp.h"
#include "platform/Platform.h"

int main(int, char**) {
    if (!Sys_Startup()) return 1;
    theApp.InitInstance();
    const int code = theApp.Run();
    Sys_Shutdown();
    return code;
}
