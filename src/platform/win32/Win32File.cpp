// Where the game's paths lead on Windows, the atomic replace, and the
// file layer's system calls (platform/FileSystem.h) through the Windows API:
// the game's '\' paths are native already; names go to the system in
// UTF-16. The streams and the test hooks are the portable layer's.
#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "platform/FileInternal.h"
#include "platform/FileSystem.h"
#include "platform/win32/Wide.h"

namespace {

// The game's separator is the native one; a '/' a caller wrote is made one.
std::string BackslashPath(const char* gamePath) {
    std::string p = gamePath ? gamePath : "";
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// As on POSIX: an empty root is a portable run (paths relative to the current
// directory, the scores in data\ as the game writes them); otherwise the data
// is read from the root and the scores kept in the player's directory.
struct Layout {
    std::string root;       // prefix of every game path, ending in '\', or empty
    std::string scoresDir;  // where data\hiscores.dat* live, ending in '\', or empty
};
Layout g_layout;
std::string g_scratchScores;
std::string g_scoresDirBefore;

constexpr const char* kScoresPrefix = "data\\hiscores.dat";

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

bool IsDirectory(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A plain file: not a directory, not a device, not a reparse point.
bool IsRegularFile(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool IsAbsolute(const std::string& p) {
    return (p.size() >= 2 && p[1] == ':') || (!p.empty() && p[0] == '\\');
}

bool IsScoresPath(const std::string& p) {
    return p.compare(0, std::strlen(kScoresPrefix), kScoresPrefix) == 0 && p.find('\\', 5) == std::string::npos;
}

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir;
}

std::string PlayerDataDir() {
    const std::wstring appData = Win32_AppDataDir();
    return appData.empty() ? std::string() : Utf8(appData) + "Vornix\\";
}

// The folder of the running .exe, ending in '\'.
std::string ProgramDir() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return "";
        if (n < buf.size()) {
            std::wstring path(buf.data(), n);
            path.erase(path.rfind(L'\\') + 1);
            return Utf8(path);
        }
        if (buf.size() > 32768) return "";
        buf.resize(buf.size() * 2);
    }
}

bool MakeDirectories(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '\\') continue;
        const std::string part = dir.substr(0, i);
        if (part.size() == 2 && part[1] == ':') continue;  // the drive
        if (!CreateDirectoryW(Wide(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return IsDirectory(dir);
}

bool CopyWhole(const std::string& from, const std::string& to) {
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), TRUE) != 0;
}

// The shipped table becomes the player's own on the first run, copied beside
// and moved into place, so a run that stops half-way leaves no half a table.
void SeedPlayerScores(const std::string& shipped, const std::string& dir) {
    const std::string target = dir + "hiscores.dat";
    if (IsRegularFile(target) || !IsRegularFile(shipped) || !MakeDirectories(dir)) return;
    const std::string temp = target + ".new";
    DeleteFileW(Wide(temp).c_str());
    bool ok = CopyWhole(shipped, temp);
    // The copy keeps the shipped file's read-only mark (an installed tree
    // may have one); the player's own table is writable.
    if (ok) SetFileAttributesW(Wide(temp).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (ok) ok = MoveFileExW(Wide(temp).c_str(), Wide(target).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileW(Wide(temp).c_str());
}

}  // namespace

std::string File_LayoutPath(const char* gamePath, bool forWriting) {
    const std::string p = BackslashPath(gamePath);
    if (p.empty() || IsAbsolute(p)) return p;
    if (forWriting && !g_layout.root.empty() && g_layout.scoresDir.empty() && IsScoresPath(p)) return "";
    if (!g_layout.scoresDir.empty() && IsScoresPath(p)) {
        const std::string own = g_layout.scoresDir + p.substr(5);
        if (!forWriting && p == kScoresPrefix && !IsRegularFile(own))
            SeedPlayerScores(g_layout.root + p, g_layout.scoresDir);
        if (forWriting || IsRegularFile(own) || !IsRegularFile(g_layout.root + p)) return own;
    }
    return g_layout.root + p;
}

namespace {
bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        size_t chunk = File_WriteAllowance(size - done);
        if (chunk == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        if (chunk > (1u << 30)) chunk = 1u << 30;
        DWORD n = 0;
        if (!WriteFile(file, data + done, static_cast<DWORD>(chunk), &n, nullptr)) return false;
        done += n;
        File_SpendWrites(n);
    }
    return true;
}

// Six characters no other run is likely to pick; CREATE_NEW makes a clash
// harmless, it only costs another try.
std::string UniqueSuffix() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned counter = 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t mix = static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
                   (++counter * 2654435761u);
    std::string out;
    for (int i = 0; i < 6; ++i) {
        mix = mix * 6364136223846793005ull + 1442695040888963407ull;
        out += kChars[(mix >> 33) % (sizeof kChars - 1)];
    }
    return out;
}

bool RemoveScratchDir(const std::string& dir) {
    DeleteFileW(Wide(dir + "hiscores.dat").c_str());
    DeleteFileW(Wide(dir + "hiscores.dat.lock").c_str());
    return RemoveDirectoryW(Wide(dir).c_str()) != 0;
}
}  // namespace

FileLayout File_UseDesktopLayout(const char* dataRoot, const char* programPath) {
    g_layout = Layout();
    std::string root;
    FileLayout chosen = FILE_LAYOUT_GIVEN;
    if (dataRoot && dataRoot[0]) {
        root = WithSlash(BackslashPath(dataRoot));
    } else {
        // data\ beside the .exe, wherever the zip was unpacked or the
        // installer put it: on Windows the installed layout; else a current
        // directory that holds data\ (a build tree).
        chosen = FILE_LAYOUT_INSTALLED;
        if (programPath) {
            root = BackslashPath(programPath);
            root.erase(root.rfind('\\') == std::string::npos ? 0 : root.rfind('\\') + 1);
        } else {
            root = ProgramDir();
        }
        if (root.empty() || !IsDirectory(root + "data")) return FILE_LAYOUT_WORKING;
    }
    g_layout.root = root;
    // Without %APPDATA% the scores are read from the shipped table and
    // cannot be saved; the data root is never written.
    g_layout.scoresDir = PlayerDataDir();
    return chosen;
}

void File_UsePortableLayout() { g_layout = Layout(); }

bool File_KeepScoresApart(const std::string* table) {
    File_DropScoresApart();
    wchar_t tempDir[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, tempDir);
    if (n == 0 || n > MAX_PATH) return false;
    std::string dir;
    for (int attempt = 0; attempt < 100 && dir.empty(); ++attempt) {
        const std::string candidate = Utf8(std::wstring(tempDir, n)) + "vornix-scores-" + UniqueSuffix();
        if (CreateDirectoryW(Wide(candidate).c_str(), nullptr))
            dir = WithSlash(candidate);
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    if (dir.empty()) return false;
    if (table) {
        const std::string path = dir + "hiscores.dat";
        const HANDLE out = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        bool ok = out != INVALID_HANDLE_VALUE &&
                  WriteFile(out, table->data(), static_cast<DWORD>(table->size()), &written, nullptr) &&
                  written == table->size();
        if (out != INVALID_HANDLE_VALUE) ok = CloseHandle(out) && ok;
        if (!ok) {
            RemoveScratchDir(dir);
            return false;
        }
    } else {
        SeedPlayerScores(File_LayoutPath(kScoresPrefix), dir);
    }
    g_scoresDirBefore = g_layout.scoresDir;
    g_layout.scoresDir = dir;
    g_scratchScores = dir;
    return true;
}

void File_DropScoresApart() {
    if (g_scratchScores.empty()) return;
    RemoveScratchDir(g_scratchScores);
    if (g_layout.scoresDir == g_scratchScores) g_layout.scoresDir = g_scoresDirBefore;
    g_scratchScores.clear();
}

// Not on Windows yet (the Windows build runs only the headless driver): a
// killed run's scratch directory stays there.
void File_RemoveScratchNow() {}
void File_SweepScratch() {}

std::string File_NativePath(const char* gamePath, bool forWriting) {
    const std::string path = File_LayoutPath(gamePath, forWriting);
    if (path.empty()) return path;
    wchar_t full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(Wide(path).c_str(), sizeof full / sizeof full[0], full, nullptr);
    if (n == 0 || n >= sizeof full / sizeof full[0]) return path;
    return Utf8(std::wstring(full, n));
}

bool File_Replace(const char* gamePath, const void* data, size_t size, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    const std::string target = File_LayoutPath(gamePath, true);
    if (target.empty() || target.back() == '\\') return fail("no file name");
    if (size && !data) return fail("nothing to write");
    const std::wstring wideTarget = Wide(target);

    // The target is looked at, never opened: a link (a reparse point) is not
    // followed, a device never opened, and a table made read-only stays so.
    const DWORD attributes = GetFileAttributesW(wideTarget.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return fail("it is a symbolic link");
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return fail("it is not a regular file");
        if (attributes & FILE_ATTRIBUTE_READONLY) return fail("it is read-only");
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return fail(Win32_ErrorText(GetLastError()));
    }

    // CREATE_NEW never opens what already lies at a candidate name.
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = Wide(target + ".new-" + UniqueSuffix());
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return fail(Win32_ErrorText(GetLastError()));
    }
    if (file == INVALID_HANDLE_VALUE) return fail("no temporary file could be made");

    DWORD error = 0;
    if (!WriteAll(file, static_cast<const uint8_t*>(data), size))
        error = GetLastError();
    else if (File_WritesSpent())
        error = ERROR_DISK_FULL;  // the injected fault covers the flush too
    else if (!FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && !error) error = GetLastError();
    if (!error && !MoveFileExW(temp.c_str(), wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error) {
        DeleteFileW(temp.c_str());  // ours: created above
        return fail(Win32_ErrorText(error));
    }
    return true;
}

uint64_t File_Stamp(const std::string& nativePath) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(Wide(nativePath).c_str(), GetFileExInfoStandard, &a)) return 0;
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : {static_cast<uint64_t>(a.nFileSizeLow), static_cast<uint64_t>(a.nFileSizeHigh),
                       static_cast<uint64_t>(a.ftLastWriteTime.dwLowDateTime),
                       static_cast<uint64_t>(a.ftLastWriteTime.dwHighDateTime)})
        h = (h ^ v) * 1099511628211ull;
    return h ? h : 1;
}

std::string File_Describe(const char* gamePath) {
    const std::string native = File_NativePath(gamePath);
    if (File_FindMemoryFile(gamePath)) return native + ": a file in memory";
    const DWORD a = GetFileAttributesW(Wide(native).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return native + ": " + Win32_ErrorText(GetLastError());
    if (a & FILE_ATTRIBUTE_DIRECTORY) return native + ": it is a directory";
    if (a & FILE_ATTRIBUTE_DEVICE) return native + ": it is a device";
    return native;
}

bool File_CanReplace(const char* gamePath, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (File_FindMemoryFile(gamePath)) return true;  // a test's file
    const std::string target = File_LayoutPath(gamePath, true);
    if (target.empty()) return fail("no directory for it");
    const DWORD attributes = GetFileAttributesW(Wide(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return fail("it is a symbolic link");
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return fail("it is not a regular file");
        if (attributes & FILE_ATTRIBUTE_READONLY) return fail("it is read-only");
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return fail(Win32_ErrorText(GetLastError()));
    }
    const size_t slash = target.find_last_of("\\/");
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
    if (!IsDirectory(dir.empty() ? "\\" : dir)) return fail("its directory is missing");
    return true;
}

namespace {
std::wstring WidePath(const std::string& path) { return Wide(BackslashPath(path.c_str())); }

// The errno value nearest a Windows error, for the portable layer's words.
int Errno(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        default: return EIO;
    }
}
}  // namespace

bool FileSys_IsDirectory(const std::string& path) { return IsDirectory(BackslashPath(path.c_str())); }

bool FileSys_IsRegularFile(const std::string& path) { return IsRegularFile(BackslashPath(path.c_str())); }

bool FileSys_MakeDirectory(const std::string& path) {
    const std::wstring wide = WidePath(path);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    const DWORD a = GetFileAttributesW(wide.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

FILE* FileSys_Open(const std::string& path, const char* mode) {
    if (path.empty()) return nullptr;
    return _wfopen(WidePath(path).c_str(), Wide(mode).c_str());
}

bool FileSys_Seek(FILE* fp, int64_t offset) { return _fseeki64(fp, offset, SEEK_SET) == 0; }

int64_t FileSys_Tell(FILE* fp) { return static_cast<int64_t>(_ftelli64(fp)); }

int FileSys_RenameOver(const std::string& from, const std::string& to) {
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
    return Errno(GetLastError());
}

int FileSys_Remove(const std::string& path) {
    return DeleteFileW(WidePath(path).c_str()) ? 0 : Errno(GetLastError());
}

FileOpen FileSys_OpenRead(const std::string& path, int64_t maxBytes, FILE** fp) {
    *fp = nullptr;
    const std::wstring wide = WidePath(path);
    // A directory is not a file to read; a device name (CON, a pipe) is
    // refused below before a byte is read.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FILE_NOT_FOUND;
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_INVALID_NAME:
            case ERROR_BAD_PATHNAME:
            case ERROR_FILENAME_EXCED_RANGE:
            case ERROR_INVALID_DRIVE: return FILE_NOT_FOUND;
            default: return FILE_UNREADABLE;
        }
    }
    FileOpen result = FILE_OPENED;
    LARGE_INTEGER size;
    if (GetFileType(file) != FILE_TYPE_DISK)
        result = FILE_NOT_FOUND;
    else if (!GetFileSizeEx(file, &size))
        result = FILE_UNREADABLE;
    else if (maxBytes >= 0 && size.QuadPart > maxBytes)
        result = FILE_TOO_LARGE;
    if (result != FILE_OPENED) {
        CloseHandle(file);
        return result;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return FILE_UNREADABLE;
    }
    *fp = _fdopen(fd, "rb");
    if (!*fp) {
        _close(fd);
        return FILE_UNREADABLE;
    }
    return FILE_OPENED;
}
