// Scratch tables on Windows: the owner lock that tells a live run's scratch
// folder from a dead one's, the removal the end of a console or a session
// may make from another thread, and the sweep of what killed runs left in
// the temporary folder.
#include <cstdint>
#include <string>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/win32/Wide.h"

namespace {
constexpr const wchar_t kScratchPattern[] = L"vornix-scores-*";
constexpr const char* kOwnerLock = "owner.lock";

// The run's own scratch folder, for File_RemoveScratchNow: whichever of the
// main thread (FileSys_DropScratch) and the console's handler thread takes
// g_armed first removes it, the other leaves it alone.
volatile LONG g_armed = 0;
HANDLE g_owner = INVALID_HANDLE_VALUE;
std::wstring g_dir;  // ends in '\'

std::wstring WidePath(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '/') c = '\\';
    return Wide(p);
}

// The names a scratch folder can hold.
bool IsScratchFile(const std::wstring& name) {
    return name == L"hiscores.dat" || name == L"hiscores.dat.lock" || name == L"owner.lock" ||
           name.compare(0, 17, L"hiscores.dat.new-") == 0;
}

// Deletes the folder's files (an open owner lock goes when its handle
// closes), then, when owner is given, closes it, and removes the folder:
// that fails, harmlessly, when something else was put there.
void RemoveScratch(const std::wstring& dir, HANDLE owner) {
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((dir + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsScratchFile(found.cFileName))
                DeleteFileW((dir + found.cFileName).c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    if (owner != INVALID_HANDLE_VALUE) CloseHandle(owner);
    RemoveDirectoryW(dir.c_str());
}

uint64_t FileTimeSeconds(const FILETIME& t) {
    return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000000u;
}
}  // namespace

// The owner lock is the open file itself: no other run can open it while
// this one lives.
FileHandle FileSys_OwnScratch(const std::string& dir) {
    const HANDLE file = CreateFileW(WidePath(dir + kOwnerLock).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kNoFileHandle;
    InterlockedExchange(&g_armed, 0);
    g_owner = file;
    g_dir = WidePath(dir);
    if (!g_dir.empty() && g_dir.back() != L'\\') g_dir += L'\\';
    InterlockedExchange(&g_armed, 1);
    return reinterpret_cast<FileHandle>(file);
}

void FileSys_DropScratch(FileHandle owner, const std::string& dir) {
    const HANDLE handle = owner == kNoFileHandle ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(owner);
    // The handler thread may have removed it already, and closed the lock.
    if (handle != INVALID_HANDLE_VALUE && handle == g_owner && InterlockedExchange(&g_armed, 0) == 0) return;
    std::wstring wide = WidePath(dir);
    if (!wide.empty() && wide.back() != L'\\') wide += L'\\';
    RemoveScratch(wide, handle);
}

void File_RemoveScratchNow() {
    if (InterlockedExchange(&g_armed, 0) == 0) return;
    RemoveScratch(g_dir, g_owner);
}

void File_SweepScratch() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return;
    std::wstring root(temp, n);
    if (root.back() != L'\\') root += L'\\';
    FILETIME nowFile;
    GetSystemTimeAsFileTime(&nowFile);
    const uint64_t now = FileTimeSeconds(nowFile);
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((root + kScratchPattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // A folder of its own; never a link to one.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::wstring dir = root + found.cFileName + L"\\";
        // Shared with nobody: a live run's open lock refuses this.
        const HANDLE owner = CreateFileW((dir + L"owner.lock").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        bool stale;
        if (owner != INVALID_HANDLE_VALUE) {
            CloseHandle(owner);
            stale = true;  // its run is gone (ours holds its own lock)
        } else {
            // No owner lock: a folder being made this moment, or one of a
            // game from before the lock; only the latter is a day old.
            stale = GetLastError() == ERROR_FILE_NOT_FOUND &&
                    now - FileTimeSeconds(found.ftLastWriteTime) > 24 * 60 * 60;
        }
        if (stale) RemoveScratch(dir, INVALID_HANDLE_VALUE);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}
