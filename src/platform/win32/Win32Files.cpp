// The file layer's system calls on Windows (platform/FileSystem.h): names
// go to the system in UTF-16 with '\' separators, and come back with '/'
// ones for the portable layer; what the game shows is made whole by the
// system (FileSys_AbsolutePath), '\' and all.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "platform/FileSystem.h"
#include "platform/win32/Wide.h"

namespace {
std::string Slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Each system call here takes its name through this, so callers can keep '/' throughout. The
// argument is copied and stays unchanged.
std::wstring WidePath(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '/') c = '\\';
    return Wide(p);
}

// An empty name stays empty; adding a slash would turn it into the root of the current drive.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The errno value nearest a Windows error, for the portable layer's words.
int Errno(DWORD error) {
    // Several Windows errors share one errno value: a file another process holds open (a sharing
    // violation) reads as EACCES, just like a denied one. Whatever is not listed becomes EIO, so a
    // failure never comes out as 0.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return EINVAL;
        default: return EIO;
    }
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(WidePath(path).c_str()); }

HANDLE Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
}  // namespace

bool FileSys_IsDirectory(const std::string& path) {
    const DWORD a = Attributes(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass for a directory.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A plain file: not a directory, not a device.
bool FileSys_IsRegularFile(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool FileSys_IsAbsolute(const std::string& path) {
    // Only the spelling is looked at, not the disk. A path with a root but no drive, such as
    // "/data", counts as absolute too.
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '/' || path[0] == '\\'));
}

std::string FileSys_FromNative(const char* nativePath) { return Slashes(nativePath ? nativePath : ""); }

std::string FileSys_AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    wchar_t full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(WidePath(path).c_str(), sizeof full / sizeof full[0], full, nullptr);
    // When the buffer is too small the call returns the length it needs and no usable text, so n
    // at or above 1040 (MAX_PATH * 4) falls back to the path as given, as does a failure.
    if (n == 0 || n >= sizeof full / sizeof full[0]) return path;
    return Utf8(std::wstring(full, n));
}

bool FileSys_MakeDirectory(const std::string& path) {
    if (CreateDirectoryW(WidePath(path).c_str(), nullptr)) return true;
    // A directory that was there already counts as success; a file of that name does not.
    return FileSys_IsDirectory(path);
}

bool FileSys_MakeDirectories(const std::string& dir) {
    // Each prefix that ends before a '/' is made in turn, then the whole name. "C:/a/b" gives "C:"
    // at 2, which is skipped, "C:/a" at 4 and "C:/a/b" at 6. Starting at 1 keeps a leading '/'
    // from giving an empty part. Only '/' splits, so the name must already be in the portable
    // form.
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        const std::string part = dir.substr(0, i);
        if (part.size() == 2 && part[1] == ':') continue;  // the drive
        if (!CreateDirectoryW(WidePath(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    // ERROR_ALREADY_EXISTS is also what a plain file at the name gives, so the loop alone does not
    // prove that a directory is there.
    return FileSys_IsDirectory(dir);
}

// The folder of the running .exe.
std::string FileSys_ProgramDir() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return "";
        // A name that does not fit is cut off and n equals the buffer size, so only a smaller n is
        // a whole path. The buffer doubles from 260 up to 33280, and if that is still too small
        // the result is empty.
        if (n < buf.size()) {
            std::wstring path(buf.data(), n);
            // The last '\' is kept, so the result ends in a separator and file names can be
            // appended directly.
            path.erase(path.rfind(L'\\') + 1);
            return Slashes(Utf8(path));
        }
        if (buf.size() > 32768) return "";
        buf.resize(buf.size() * 2);
    }
}

// %APPDATA%\Vornix\; empty when %APPDATA% is not set.
std::string FileSys_PlayerDataDir() {
    const std::wstring appData = Win32_AppDataDir();
    // No separator is added before the name, so what Win32_AppDataDir returns has to end in one.
    return appData.empty() ? std::string() : Slashes(Utf8(appData)) + "Vornix/";
}

const char* FileSys_NoPlayerDataDir() { return "no directory for it"; }

// data\ beside the .exe is the installed game's (the installer's or an
// unpacked zip's), wherever it was put; the player's scores are never kept
// in a folder that may be the system's.
bool FileSys_ScoresBesideProgram() { return false; }

std::string FileSys_InstalledRoot(const std::string& programDir) { return programDir; }

std::string FileSys_MakeScratchDir(const char* prefix) {
    wchar_t tempDir[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, tempDir);
    if (n == 0 || n > MAX_PATH) return "";
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string base = WithSlash(Slashes(Utf8(std::wstring(tempDir, n)))) + prefix;
    // Creating the folder is itself the test that the name is free, so two processes cannot both
    // get the same one. Only a name already taken is worth another try; after any other error a
    // new name would not help.
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint8_t bytes[6];
        FileSys_UniqueBytes(bytes, sizeof bytes);
        std::string candidate = base;
        // The array's closing zero is left out, which leaves 62 characters: byte 65 gives 65 % 62
        // = 3, a 'd'.
        for (uint8_t b : bytes) candidate += kChars[b % (sizeof kChars - 1)];
        if (CreateDirectoryW(WidePath(candidate).c_str(), nullptr)) return WithSlash(candidate);
        if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
    }
    return "";
}

// Only an empty directory can be removed this way, and a failure is not reported.
void FileSys_RemoveDirectory(const std::string& dir) { RemoveDirectoryW(WidePath(dir).c_str()); }

FILE* FileSys_Open(const std::string& path, const char* mode) {
    if (path.empty()) return nullptr;
    return _wfopen(WidePath(path).c_str(), Wide(mode).c_str());
}

// The 64-bit calls are needed because long has 32 bits on Windows, which would limit offsets to 2
// GiB.
bool FileSys_Seek(FILE* fp, int64_t offset) { return _fseeki64(fp, offset, SEEK_SET) == 0; }

int64_t FileSys_Tell(FILE* fp) { return static_cast<int64_t>(_ftelli64(fp)); }

int FileSys_RenameOver(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
    // which could leave a half-written target.
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return Errno(GetLastError());
}

int FileSys_Remove(const std::string& path) {
    return DeleteFileW(WidePath(path).c_str()) ? 0 : Errno(GetLastError());
}

FileOpen FileSys_OpenRead(const std::string& path, int64_t maxBytes, FILE** fp) {
    *fp = nullptr;
    // A negative maxBytes means no limit, and a file of exactly maxBytes is still opened. *fp
    // stays null unless the result is FILE_OPENED.
    const std::wstring wide = WidePath(path);
    // A directory is not a file to read; a device name (CON, a pipe) is
    // refused below before a byte is read.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FILE_NOT_FOUND;
    // Sharing for deletion lets another process rename or delete the file while it is being read
    // here.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // A name that cannot exist is treated like a missing file. Anything else, such as a denied
        // or locked file, is reported as unreadable, so the caller can tell it from an absent one.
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
    // From here on the descriptor owns the handle, and after _fdopen the stream owns the
    // descriptor. Each failure must close just the outermost owner: CloseHandle before this
    // succeeds, _close after it, and fclose by the caller in the end.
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

// A link (a reparse point) is not followed, a device never opened, and a
// table made read-only stays so.
ReplaceTarget FileSys_LookAtTarget(const std::string& path) {
    ReplaceTarget target;
    const DWORD a = Attributes(path);
    if (a != INVALID_FILE_ATTRIBUTES) {
        if (a & FILE_ATTRIBUTE_REPARSE_POINT)
            target.refusal = "it is a symbolic link";
        else if (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
            target.refusal = "it is not a regular file";
        else if (a & FILE_ATTRIBUTE_READONLY)
            target.refusal = "it is read-only";
        else
            target.exists = true;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        target.error = Errno(GetLastError());
    }
    return target;
}

void FileSys_UniqueBytes(uint8_t* bytes, size_t count) {
    static unsigned counter = 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The process id fills the upper half, so processes differ at the same tick. The call counter
    // changes the lower half, so calls within one tick differ too; its product wraps at 32 bits,
    // the second call giving 1013904226.
    uint64_t mix = static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
                   (++counter * 2654435761u);
    for (size_t i = 0; i < count; ++i) {
        mix = mix * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after a few steps, so the byte is taken from bit
        // 33 upwards.
        bytes[i] = static_cast<uint8_t>(mix >> 33);
    }
}

// CREATE_NEW never opens what already lies at the name.
FileHandle FileSys_CreateNew(const std::string& path, int* error) {
    // With a share mode of 0 nobody else can open the new file until its handle is closed.
    const HANDLE file =
        CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = Errno(GetLastError());
        return kNoFileHandle;
    }
    return reinterpret_cast<FileHandle>(file);
}

int64_t FileSys_Write(FileHandle file, const void* data, size_t bytes, int* error) {
    // WriteFile takes a 32-bit count, and a plain cast would turn 4 GiB into 0. At most 1 GiB goes
    // out per call, so the caller has to go on from the returned count: 3 GiB needs at least three
    // calls.
    const DWORD chunk = static_cast<DWORD>(bytes > (1u << 30) ? (1u << 30) : bytes);
    DWORD n = 0;
    if (!WriteFile(Handle(file), data, chunk, &n, nullptr)) {
        *error = Errno(GetLastError());
        return -1;
    }
    return n;
}

// The permissions are the folder's on Windows: only the flush is left.
int FileSys_SetModeAndSync(FileHandle file, bool, uint32_t) {
    return FlushFileBuffers(Handle(file)) ? 0 : Errno(GetLastError());
}

int FileSys_Close(FileHandle file) { return CloseHandle(Handle(file)) ? 0 : Errno(GetLastError()); }

int FileSys_CheckWritableDirectory(const std::string& dir) {
    const DWORD a = Attributes(dir);
    // A missing directory comes back as ENOENT and a file in its place as ENOTDIR.
    if (a == INVALID_FILE_ATTRIBUTES) return Errno(GetLastError());
    if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
    return 0;
}

// MOVEFILE_WRITE_THROUGH has flushed the rename already.
int FileSys_SyncDirectory(const std::string&) { return 0; }

std::string FileSys_Describe(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &a)) return Win32_ErrorText(GetLastError());
    if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a directory";
    if (a.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return "it is a device";
    // The halves are widened before the shift: high 1 and low 0 make 4294967296 bytes.
    const uint64_t size = (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
    return std::to_string(static_cast<unsigned long long>(size)) + " bytes";
}

uint64_t FileSys_Stamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    // 0 is kept for a file that cannot be looked at, which is why a hash that happens to be 0 is
    // returned as 1 below. The stamp covers size and last write time, not the contents, so
    // comparing two stamps costs no reading.
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &a)) return 0;
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : {static_cast<uint64_t>(a.nFileSizeLow), static_cast<uint64_t>(a.nFileSizeHigh),
                       static_cast<uint64_t>(a.ftLastWriteTime.dwLowDateTime),
                       static_cast<uint64_t>(a.ftLastWriteTime.dwHighDateTime)})
        h = (h ^ v) * 1099511628211ull;
    return h ? h : 1;
}
