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

void OpenDataFile(PFile& file, const char* path, bool text, int64_t maxBytes, const char* missing) {
    switch (path ? file.OpenRead(path, text, maxBytes) : FILE_NOT_FOUND) {
        case FILE_OPENED: return;
        case FILE_NOT_FOUND:
            if (missing) FatalError(missing);
            FatalPath(path, " cannot be found!");
        case FILE_UNREADABLE: FatalPath(path, " cannot be read!");
        case FILE_TOO_LARGE: FatalPath(path, " is too large!");
    }
    FatalPath(path, " cannot be read!");
}
