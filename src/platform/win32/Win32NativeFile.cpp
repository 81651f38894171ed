// Command-line files through the Windows API: no FIFOs to wait on, but
// directories and devices are refused just the same.
#include "platform/NativeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <io.h>

#include "platform/win32/Wide.h"

namespace {
bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

std::string FullPath(const std::string& path) {
    wchar_t full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(Wide(path).c_str(), sizeof full / sizeof full[0], full, nullptr);
    // A result that does not fit, or a failure, leaves the path as it was given.
    if (n == 0 || n >= sizeof full / sizeof full[0]) return path;
    return Utf8(std::wstring(full, n));
}
}  // namespace

bool Native_ReadWhole(const char* path, size_t maxBytes, std::vector<char>* out, std::string* why) {
    out->clear();
    // The attributes are checked before opening, so a directory or device is refused with its own
    // reason and is not opened.
    const DWORD a = GetFileAttributesW(Wide(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return Fail(why, Win32_ErrorText(GetLastError()));
    if (a & FILE_ATTRIBUTE_DIRECTORY) return Fail(why, "it is a directory");
    if (a & FILE_ATTRIBUTE_DEVICE) return Fail(why, "it is a device");
    FILE* f = _wfopen(Wide(path).c_str(), L"rb");
    if (!f) return Fail(why, std::strerror(errno));
    char block[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, f);
        // The limit is tested before the block is added, so out never grows past maxBytes; a file
        // of exactly that size passes.
        if (out->size() + n > maxBytes) {
            ok = Fail(why, "it is larger than " + std::to_string(maxBytes >> 20) + " MiB");
            break;
        }
        out->insert(out->end(), block, block + n);
        // A short block means the end or an error, and ferror tells which. A file of exactly 65536
        // bytes takes a second read that returns 0.
        if (n < sizeof block) {
            if (std::ferror(f)) ok = Fail(why, "it cannot be read");
            break;
        }
    }
    std::fclose(f);
    // A failure part way leaves nothing behind, so the caller never sees half a file.
    if (!ok) out->clear();
    return ok;
}

bool Native_CheckOutput(const char* path, const std::vector<std::string>& own, std::string* why) {
    if (!path || !path[0]) return Fail(why, "no file name");
    const DWORD a = GetFileAttributesW(Wide(path).c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return Fail(why, "it is not a regular file");
    const std::string target = FullPath(path);
    const std::string dir = target.substr(0, target.find_last_of("\\/"));
    // An entry that is a directory on disk refuses any output lying directly in it:
    // C:\games\out.txt has the dir C:\games. Every other entry, even one not there yet, is
    // compared as a file name.
    for (const std::string& mine : own) {
        if (mine.empty()) continue;
        const DWORD m = GetFileAttributesW(Wide(mine).c_str());
        const std::string full = FullPath(mine);
        if (m != INVALID_FILE_ATTRIBUTES && (m & FILE_ATTRIBUTE_DIRECTORY)) {
            if (_stricmp(dir.c_str(), full.c_str()) == 0) return Fail(why, "it is in the game's directory " + mine);
        } else if (_stricmp(target.c_str(), full.c_str()) == 0) {
            return Fail(why, "it is the game's own file " + mine);
        }
    }
    return true;
}

FILE* Native_OpenOutput(const char* path, const std::vector<std::string>& own, std::string* why) {
    if (!Native_CheckOutput(path, own, why)) return nullptr;
    const std::wstring wide = Wide(path);
    // Existing contents survive the opening, and "wb" on a descriptor does not cut them either;
    // that is left to Native_Truncate.
    const int fd = _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, 0666);  // no _O_TRUNC
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (!file) {
        if (why) *why = std::strerror(errno);
        _close(fd);
    }
    return file;
}

bool Native_Truncate(FILE* file) {
    // Buffered bytes must go out before the cut, or they would be written into the emptied file
    // later. The cut does not move the file position, so without the seek the next write would
    // leave a gap of zeros.
    if (!file || std::fflush(file) != 0) return false;
    if (_chsize_s(_fileno(file), 0) != 0) return false;
    return std::fseek(file, 0, SEEK_SET) == 0;
}
