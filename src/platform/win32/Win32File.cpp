// Files through the Windows API: the game's '\' paths are native already;
// names go to the system in UTF-16. The same layouts, refusals and test
// hooks as the POSIX file layer.
#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "platform/win32/Wide.h"

namespace {
struct MemoryFile {
    std::string path;
    const uint8_t* data;
    size_t size;
};
std::vector<MemoryFile> g_memoryFiles;
int64_t g_writeBudget = -1;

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

const MemoryFile* FindMemoryFile(const char* gamePath) {
    const std::string p = BackslashPath(gamePath);
    for (const MemoryFile& m : g_memoryFiles)
        if (m.path == p) return &m;
    return nullptr;
}

std::string NativePath(const char* gamePath, bool forWriting = false) {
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

size_t WriteAllowance(size_t bytes) {
    if (g_writeBudget >= 0 && static_cast<int64_t>(bytes) > g_writeBudget) return static_cast<size_t>(g_writeBudget);
    return bytes;
}

void SpendWrites(size_t bytes) {
    if (g_writeBudget >= 0) g_writeBudget -= static_cast<int64_t>(bytes);
}

bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        size_t chunk = WriteAllowance(size - done);
        if (chunk == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        if (chunk > (1u << 30)) chunk = 1u << 30;
        DWORD n = 0;
        if (!WriteFile(file, data + done, static_cast<DWORD>(chunk), &n, nullptr)) return false;
        done += n;
        SpendWrites(n);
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
        SeedPlayerScores(NativePath(kScoresPrefix), dir);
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
    const std::string path = NativePath(gamePath, forWriting);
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
    const std::string target = NativePath(gamePath, true);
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
    else if (g_writeBudget == 0)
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
    if (FindMemoryFile(gamePath)) return native + ": a file in memory";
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
    if (FindMemoryFile(gamePath)) return true;  // a test's file
    const std::string target = NativePath(gamePath, true);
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

bool File_Exists(const char* gamePath) {
    if (FindMemoryFile(gamePath)) return true;
    return IsRegularFile(NativePath(gamePath));
}

bool File_Rename(const char* fromPath, const char* toPath) {
    return MoveFileExW(Wide(NativePath(fromPath, true)).c_str(), Wide(NativePath(toPath, true)).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}

bool File_Remove(const char* gamePath) { return DeleteFileW(Wide(NativePath(gamePath, true)).c_str()) != 0; }

bool File_MakeDirectory(const char* nativePath) {
    if (!nativePath || !nativePath[0]) return false;
    const std::wstring wide = Wide(BackslashPath(nativePath));
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    const DWORD a = GetFileAttributesW(wide.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void File_SetMemoryFile(const char* gamePath, const void* data, size_t size) {
    const std::string p = BackslashPath(gamePath);
    for (MemoryFile& m : g_memoryFiles) {
        if (m.path == p) {
            m.data = static_cast<const uint8_t*>(data);
            m.size = size;
            return;
        }
    }
    g_memoryFiles.push_back({p, static_cast<const uint8_t*>(data), size});
}

void File_ClearMemoryFiles() { g_memoryFiles.clear(); }

void File_FailWritesAfter(int64_t bytes) { g_writeBudget = bytes; }

PFile::~PFile() { Close(); }

bool PFile::Open(const char* gamePath, const char* mode) {
    Close();
    if (!mode) return false;
    if (std::strcmp(mode, "r") == 0) return OpenRead(gamePath, true) == FILE_OPENED;
    if (std::strcmp(mode, "rb") == 0) return OpenRead(gamePath, false) == FILE_OPENED;
    if (std::strcmp(mode, "wb") != 0) return false;
    m_text = false;
    m_write = true;
    const std::string native = NativePath(gamePath, true);
    if (native.empty()) return false;
    m_fp = _wfopen(Wide(native).c_str(), L"wb");
    return m_fp != nullptr;
}

FileOpen PFile::OpenRead(const char* gamePath, bool text, int64_t maxBytes) {
    Close();
    m_text = text;
    m_write = false;
    if (const MemoryFile* m = FindMemoryFile(gamePath)) {
        if (maxBytes >= 0 && static_cast<int64_t>(m->size) > maxBytes) return FILE_TOO_LARGE;
        m_mem = m->data ? m->data : reinterpret_cast<const uint8_t*>("");
        m_memSize = static_cast<int64_t>(m->size);
        m_memPos = 0;
        return FILE_OPENED;
    }
    const std::string native = NativePath(gamePath);
    if (native.empty()) return FILE_NOT_FOUND;
    const std::wstring wide = Wide(native);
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
    m_fp = _fdopen(fd, "rb");
    if (!m_fp) {
        _close(fd);
        return FILE_UNREADABLE;
    }
    return FILE_OPENED;
}

void PFile::Close() {
    if (m_fp) std::fclose(m_fp);
    m_fp = nullptr;
    m_mem = nullptr;
    m_memSize = m_memPos = 0;
}

bool PFile::IsOpen() const { return m_fp != nullptr || m_mem != nullptr; }

bool PFile::ReadLine(char* buf, int size) {
    if (!buf || size <= 0 || !IsOpen() || m_write) return false;
    auto next = [this]() -> int {
        if (m_mem) return m_memPos < m_memSize ? m_mem[m_memPos++] : EOF;
        return std::fgetc(m_fp);
    };
    auto unget = [this](int c) {
        if (m_mem)
            --m_memPos;
        else
            std::ungetc(c, m_fp);
    };
    int n = 0;
    bool any = false;
    for (;;) {
        int c = next();
        if (c == EOF) break;
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            const int d = next();
            if (d == '\n') break;
            if (d != EOF) unget(d);
        }
        if (n < size - 1) buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    return any;
}

size_t PFile::Read(void* dst, size_t bytes) {
    if (!dst || !IsOpen() || m_write) return 0;
    if (m_mem) {
        const int64_t left = m_memSize - m_memPos;
        const size_t n = left <= 0 ? 0 : (static_cast<int64_t>(bytes) < left ? bytes : static_cast<size_t>(left));
        if (n) std::memcpy(dst, m_mem + m_memPos, n);
        m_memPos += static_cast<int64_t>(n);
        return n;
    }
    return std::fread(dst, 1, bytes, m_fp);
}

bool PFile::Seek(int64_t offset) {
    if (!IsOpen() || offset < 0) return false;
    if (m_mem) {
        m_memPos = offset;
        return true;
    }
    return _fseeki64(m_fp, offset, SEEK_SET) == 0;
}

int64_t PFile::Tell() const {
    if (m_mem) return m_memPos;
    return m_fp ? static_cast<int64_t>(_ftelli64(m_fp)) : -1;
}

int64_t PFile::Size() const {
    if (m_mem) return m_memSize;
    if (!m_fp) return -1;
    const int64_t here = _ftelli64(m_fp);
    _fseeki64(m_fp, 0, SEEK_END);
    const int64_t end = _ftelli64(m_fp);
    _fseeki64(m_fp, here, SEEK_SET);
    return end;
}

size_t PFile::Write(const void* src, size_t bytes) {
    if (!m_fp || !m_write || !src) return 0;
    const size_t allowed = WriteAllowance(bytes);
    const size_t n = allowed ? std::fwrite(src, 1, allowed, m_fp) : 0;
    SpendWrites(n);
    return n;
}

bool PFile::Flush() {
    if (!m_fp || !m_write) return false;
    if (g_writeBudget == 0) return false;
    return std::fflush(m_fp) == 0;
}
