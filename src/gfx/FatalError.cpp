#include "gfx/FatalError.h"

#include "platform/Platform.h"

void FatalError(const char* message) {
    const char* text = message ? message : "";
    if (FatalHook hook = Sys_GetFatalHook()) hook(text);
    // Status 1: a failed start-up must not look like a normal end.
    Sys_MessageBox("Vornix", text);
    Sys_Exit(1);
}
