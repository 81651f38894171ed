// The settings file's system calls on Windows: %APPDATA%\Vornix\vornix.cfg,
// read with a size limit; a link (a reparse point) is written at the file
// it leads to.
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "platform/SettingsSystem.h"
#include "platform/win32/Wide.h"

std::string Settings_Path() {
    const std::wstring appData = Win32_AppDataDir();
    return appData.empty() ? std::string() : Utf8(appData) + "Vornix\\vornix.cfg";
}

const char* SettingsSys_NoPath() { return "no settings file: APPDATA is not set"; }

SettingsRead SettingsSys_Read(const std::string& path, size_t maxBytes, std::string* text, std::string* why) {
    text->clear();
    why->clear();
    const std::wstring wide = Wide(path);
    // A folder in the file's place is not a settings file (it cannot be
    // opened as one).
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *why = "not a regular file";
        return SETTINGS_OPENED;
    }
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return SETTINGS_NO_FILE;
        *why = Win32_ErrorText(code);
        return SETTINGS_NOT_OPENED;
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    LARGE_INTEGER size;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        *why = "not a regular file";  // a device or a pipe: never read
    } else if (!GetFileSizeEx(file, &size)) {
        *why = Win32_ErrorText(GetLastError());
    } else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        *why = tooLarge;
    } else {
        std::vector<char> buf(maxBytes + 1);
        for (;;) {
            DWORD n = 0;
            if (!ReadFile(file, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr)) {
                *why = Win32_ErrorText(GetLastError());
                break;
            }
            if (n == 0) break;
            text->append(buf.data(), n);
            if (text->size() > maxBytes) {
                *why = tooLarge;
                break;
            }
        }
    }
    CloseHandle(file);
    if (!why->empty()) text->clear();
    return SETTINGS_OPENED;
}

bool SettingsSys_MakeParents(const std::string& path, std::string* why) {
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
        if (!CreateDirectoryW(Wide(path.substr(0, at)).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            *why = Win32_ErrorText(GetLastError());
            return false;
        }
    }
    return true;
}

// The system follows the links (reparse points) on the way, link by link,
// to the file they lead to (GetFinalPathNameByHandleW); a plain file gives
// its own path. A link that leads nowhere stays the path: the replace
// refuses it as a link.
std::string SettingsSys_WriteTarget(const std::string& path) {
    const std::wstring wide = Wide(path);
    // Nothing there, or a device: nothing to follow.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DEVICE)) return path;
    // Opened for nothing but its name: no reading, no writing.
    const HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::vector<wchar_t> buf(MAX_PATH);
    DWORD n = 0;
    for (;;) {
        n = GetFinalPathNameByHandleW(file, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
        if (n < buf.size() || n > 32768) break;
        buf.resize(n + 1);
    }
    CloseHandle(file);
    if (n == 0 || n >= buf.size()) return path;
    std::wstring final(buf.data(), n);
    // "\\?\C:\..." is "C:\..."; "\\?\UNC\server\share\..." is "\\server\share\...".
    if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.compare(0, 4, L"\\\\?\\") == 0)
        final = final.substr(4);
    return Utf8(final);
}
