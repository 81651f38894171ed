#include "gfx/FatalError.h"

#include <string>

#include "platform/Platform.h"

void FatalError(const char* message) {
    const char* text = message ? message : "";
    // A hook that returns does not cancel the ending: the box and exit still follow.
    if (FatalHook hook = Sys_GetFatalHook()) hook(text);
    // Status 1: a failed start-up must not look like a normal end.
    Sys_MessageBox("Vornix", text);
    Sys_Exit(1);
}

void FatalPath(const char* path, const char* text) {
    std::string message = path ? path : "";
    message += text ? text : "";
    FatalError(message.c_str());
}
