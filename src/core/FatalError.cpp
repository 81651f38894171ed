#include "core/FatalError.h"

#include <string>

#include "platform/File.h"
#include "platform/Platform.h"

void FatalError(const char* message) {
    const char* text = message ? message : "";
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

namespace {
// The game's own message, then where the file really is and what lies there.
[[noreturn]] void FatalData(const char* path, const char* text) {
    std::string message = path ? path : "";
    message += text;
    if (path) message += " (" + File_Describe(path) + ")";
    FatalError(message.c_str());
}
}  // namespace

void OpenDataFile(PFile& file, const char* path, bool text, int64_t maxBytes, const char* missing) {
    switch (path ? file.OpenRead(path, text, maxBytes) : FILE_NOT_FOUND) {
        case FILE_OPENED: return;
        case FILE_NOT_FOUND:
            if (missing) FatalError(missing);
            FatalData(path, " cannot be found!");
        case FILE_UNREADABLE: FatalData(path, " cannot be read!");
        case FILE_TOO_LARGE: FatalData(path, " is too large!");
    }
    FatalData(path, " cannot be read!");
}
