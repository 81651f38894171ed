// The settings file on Windows: %APPDATA%\Vornix\vornix.cfg, read with a
// size limit and replaced atomically.
#include <string>

#include "platform/Settings.h"
#include "platform/win32/Wide.h"

namespace {
// A settings file is a few lines; anything bigger is not one.
constexpr DWORD kMaxFileBytes = 4096;

std::string ErrorText(const char* what, const std::string& path, DWORD code) {
    return std::string(what) + " " + path + ": " + Win32_ErrorText(code);
}

bool MakeParents(const std::string& path) {
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
        if (!CreateDirectoryW(Wide(path.substr(0, at)).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}
}  // namespace

std::string Settings_Path() {
    const std::wstring appData = Win32_AppDataDir();
    return appData.empty() ? std::string() : Utf8(appData) + "Vornix\\vornix.cfg";
}

bool Settings_Load(const std::string& path, PSettings& out, std::string* warning) {
    out = PSettings();
    if (path.empty()) return true;
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
        if (warning) *warning = ErrorText("cannot read", path, code);
        return false;
    }
    std::string why;
    std::string text;
    LARGE_INTEGER size;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        why = "not a regular file";
    } else if (!GetFileSizeEx(file, &size)) {
        why = Win32_ErrorText(GetLastError());
    } else if (size.QuadPart > kMaxFileBytes) {
        why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else {
        char buf[kMaxFileBytes + 1];
        DWORD n = 0;
        if (!ReadFile(file, buf, sizeof buf, &n, nullptr))
            why = Win32_ErrorText(GetLastError());
        else if (n > kMaxFileBytes)
            why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        else
            text.assign(buf, n);
    }
    CloseHandle(file);
    return Settings_LoadText(path, text, why, out, warning);
}

bool Settings_Save(const std::string& path, const PSettings& settings, std::string* warning) {
    if (path.empty()) {
        if (warning) *warning = "no settings file: APPDATA is not set";
        return false;
    }
    if (!MakeParents(path)) {
        if (warning) *warning = ErrorText("cannot make the directory for", path, GetLastError());
        return false;
    }
    const std::string temp = path + ".tmp" + std::to_string(GetCurrentProcessId());
    const std::wstring wideTemp = Wide(temp);
    const HANDLE file =
        CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (warning) *warning = ErrorText("cannot write", temp, GetLastError());
        return false;
    }
    const std::string text = Settings_Format(settings);
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size() && FlushFileBuffers(file);
    if (!ok && warning) *warning = ErrorText("cannot write", temp, GetLastError());
    CloseHandle(file);
    if (ok && !MoveFileExW(wideTemp.c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        if (warning) *warning = ErrorText("cannot replace", path, GetLastError());
    }
    if (!ok) DeleteFileW(wideTemp.c_str());
    return ok;
}
