// Process entry for both the game and the headless driver: the backend linked
// in decides which.
#include "app/GameApp.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
    const int early = Sys_Startup(argc, argv);
    if (early >= 0) return early;
    theApp.InitInstance();
    const int code = theApp.Run();
    Sys_Shutdown();
    return code;
}
