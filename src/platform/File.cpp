// Files through POSIX and the C library, with the game's '\' paths mapped to
// '/', a text mode that drops CR before LF, and test hooks for in-memory files
// and failing writes.
#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct MemoryFile {
    std::string path;
    const uint8_t* data;
    size_t size;
};
std::vector<MemoryFile> g_memoryFiles;
int64_t g_writeBudget = -1;

std::string SlashPath(const char* gamePath) {
    std::string p = gamePath ? gamePath : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// Where the game's relative paths point. A portable run (the default) has an
// empty root: paths are relative to the current directory and the scores
// sit in data/ as the game writes them. An installed run reads from the
// installed tree and keeps the scores in the player's data directory.
struct Layout {
    std::string root;       // prefix of every game path, ending in '/', or empty
    std::string scoresDir;  // where data/hiscores.dat* live, ending in '/', or empty
};
Layout g_layout;
std::string g_scratchScores;  // File_KeepScoresApart's directory, or empty
std::string g_scoresDirBefore;  // the layout's scores directory before it

constexpr const char* kScoresPrefix = "data/hiscores.dat";  // the table and its temporary files

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsScoresPath(const std::string& slashPath) {
    return slashPath.compare(0, std::strlen(kScoresPrefix), kScoresPrefix) == 0 &&
           slashPath.find('/', 5) == std::string::npos;
}

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// $XDG_DATA_HOME/vornix/, or ~/.local/share/vornix/; empty when neither is set.
std::string PlayerDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return WithSlash(xdg) + "vornix/";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return WithSlash(home) + ".local/share/vornix/";
    return "";
}

// The installed data root: share/vornix/ beside the bin/ that holds this
// program, whatever the prefix.
std::string InstalledRoot() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.rfind('/') + 1);
    return dir + "../share/vornix/";
}

bool MakeDirectories(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        const std::string part = dir.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return IsDirectory(dir);
}

// The shipped table becomes the player's own on the first run. Written
// beside and renamed, so a run that stops half-way leaves no half a table.
void SeedPlayerScores(const std::string& shipped, const std::string& dir) {
    const std::string target = dir + "hiscores.dat";
    if (IsRegularFile(target) || !IsRegularFile(shipped) || !MakeDirectories(dir)) return;
    FILE* in = std::fopen(shipped.c_str(), "rb");
    if (!in) return;
    const std::string temp = target + ".new";
    FILE* out = std::fopen(temp.c_str(), "wb");
    bool ok = out != nullptr;
    char block[4096];
    size_t n;
    while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0) ok = std::fwrite(block, 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out) ok = std::fclose(out) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
}

const MemoryFile* FindMemoryFile(const char* gamePath) {
    const std::string p = SlashPath(gamePath);
    for (const MemoryFile& m : g_memoryFiles)
        if (m.path == p) return &m;
    return nullptr;
}

// The native path of a game path. The player's scores are read from the
// shipped table until the player has a copy of their own.
std::string NativePath(const char* gamePath, bool forWriting = false) {
    const std::string p = SlashPath(gamePath);
    if (p.empty() || p[0] == '/') return p;
    // No home to keep scores in: they cannot be saved (never into the root).
    if (forWriting && !g_layout.root.empty() && g_layout.scoresDir.empty() && IsScoresPath(p)) return "";
    if (!g_layout.scoresDir.empty() && IsScoresPath(p)) {
        const std::string own = g_layout.scoresDir + p.substr(5);
        // The first read of a player's table makes it, from the shipped one.
        if (!forWriting && p == kScoresPrefix && !IsRegularFile(own))
            SeedPlayerScores(g_layout.root + p, g_layout.scoresDir);
        if (forWriting || IsRegularFile(own) || !IsRegularFile(g_layout.root + p)) return own;
    }
    return g_layout.root + p;
}


// How many of `bytes` the injected write fault lets through.
size_t WriteAllowance(size_t bytes) {
    if (g_writeBudget >= 0 && static_cast<int64_t>(bytes) > g_writeBudget) return static_cast<size_t>(g_writeBudget);
    return bytes;
}

void SpendWrites(size_t bytes) {
    if (g_writeBudget >= 0) g_writeBudget -= static_cast<int64_t>(bytes);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const size_t chunk = WriteAllowance(size - done);
        if (chunk == 0) {
            errno = ENOSPC;
            return false;
        }
        const ssize_t n = write(fd, data + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
        SpendWrites(static_cast<size_t>(n));
    }
    return true;
}

// Six characters no other run is likely to pick; O_EXCL makes a clash
// harmless, it only costs another try.
std::string UniqueSuffix() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned counter = 0;
    uint8_t bytes[6] = {};
    if (getentropy(bytes, sizeof bytes) != 0) {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        uint64_t mix = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32) ^ (++counter * 2654435761u);
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(mix);
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
        }
    }
    std::string out;
    for (uint8_t b : bytes) out += kChars[b % (sizeof kChars - 1)];
    return out;
}
}  // namespace

bool File_UseDesktopLayout(const char* dataRoot) {
    g_layout = Layout();
    std::string root;
    if (dataRoot && dataRoot[0]) {
        root = WithSlash(dataRoot);
    } else if (IsDirectory("data")) {
        return true;  // portable: everything stays beside the current directory
    } else {
        root = InstalledRoot();
        if (!IsDirectory(root + "data")) return false;
    }
    g_layout.root = root;
    // Without a home the scores are read from the shipped table and cannot
    // be saved; the installed tree is never written.
    g_layout.scoresDir = PlayerDataDir();
    return true;
}

void File_UsePortableLayout() { g_layout = Layout(); }

bool File_KeepScoresApart(const std::string* table) {
    File_DropScoresApart();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = WithSlash(tmp && tmp[0] == '/' ? tmp : "/tmp") + "vornix-scores-XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    const std::string dir = WithSlash(pattern);
    if (table) {
        const std::string path = dir + "hiscores.dat";
        FILE* out = std::fopen(path.c_str(), "wb");
        bool ok = out && std::fwrite(table->data(), 1, table->size(), out) == table->size();
        if (out) ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::remove(path.c_str());
            rmdir(pattern.c_str());
            return false;
        }
    } else {
        // A relative path (a portable run) is the current directory's.
        SeedPlayerScores(NativePath(kScoresPrefix), dir);
    }
    g_scoresDirBefore = g_layout.scoresDir;
    g_layout.scoresDir = dir;
    g_scratchScores = dir;
    return true;
}

void File_DropScoresApart() {
    if (g_scratchScores.empty()) return;
    // Only what the save leaves there: the table, and a temporary file of a
    // save that failed half-way.
    std::remove((g_scratchScores + "hiscores.dat").c_str());
    std::remove((g_scratchScores + "hiscores.dat.lock").c_str());
    rmdir(g_scratchScores.c_str());
    if (g_layout.scoresDir == g_scratchScores) g_layout.scoresDir = g_scoresDirBefore;
    g_scratchScores.clear();
}

std::string File_NativePath(const char* gamePath, bool forWriting) {
    std::string path = NativePath(gamePath, forWriting);
    char cwd[4096];
    if (!path.empty() && path[0] != '/' && getcwd(cwd, sizeof cwd)) path = WithSlash(cwd) + path;
    return path;
}



bool File_Replace(const char* gamePath, const void* data, size_t size, std::string* reason) {
    auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    const std::string target = NativePath(gamePath, true);
    if (target.empty() || target.back() == '/') return fail("no file name");
    if (size && !data) return fail("nothing to write");

    // The target is looked at, never opened: a link is not followed, a FIFO
    // never waited on, and a table made read-only stays as it is.
    struct stat old;
    bool hadOld = false;
    if (lstat(target.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) return fail("it is a symbolic link");
        if (!S_ISREG(old.st_mode)) return fail("it is not a regular file");
        if ((old.st_mode & S_IWUSR) == 0 || access(target.c_str(), W_OK) != 0) return fail("it is read-only");
        hadOld = true;
    } else if (errno != ENOENT) {
        return fail(std::strerror(errno));
    }

    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    // Whatever already lies at a candidate name (a stale file of an earlier
    // run, a link, a FIFO) is left alone: O_EXCL never opens it, O_NOFOLLOW
    // never follows it.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".new-" + UniqueSuffix();
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return fail(std::strerror(errno));
    }
    if (fd < 0) return fail("no temporary file could be made");

    int error = 0;
    const char* step = nullptr;
    if (!WriteAll(fd, static_cast<const uint8_t*>(data), size)) {
        error = errno;
    } else if (g_writeBudget == 0) {
        error = ENOSPC;  // the injected fault covers the flush too
    } else if (hadOld && fchmod(fd, old.st_mode & 07777) != 0) {
        error = errno;
    } else if (fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && !error) error = errno;
    if (!error && rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        unlink(temp.c_str());  // ours: created exclusively above
        return fail(std::strerror(error));
    }
    // The rename itself must reach the disk too; a file system that cannot
    // flush a directory (EINVAL) has nothing to flush.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        step = std::strerror(errno);
    } else {
        if (fsync(dirFd) != 0 && errno != EINVAL) step = std::strerror(errno);
        close(dirFd);
    }
    if (step) return fail(step);
    return true;
}

bool File_CanReplace(const char* gamePath, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (FindMemoryFile(gamePath)) return true;  // a test's file
    const std::string target = NativePath(gamePath, true);
    if (target.empty()) return fail("no directory for it: neither XDG_DATA_HOME nor HOME is set");
    struct stat st;
    if (lstat(target.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return fail("it is a symbolic link");
        if (!S_ISREG(st.st_mode)) return fail("it is not a regular file");
        if ((st.st_mode & S_IWUSR) == 0 || access(target.c_str(), W_OK) != 0) return fail("it is read-only");
    } else if (errno != ENOENT) {
        return fail(std::strerror(errno));
    }
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    if (stat(dir.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail(std::strerror(ENOTDIR));
    if (access(dir.c_str(), W_OK) != 0) return fail(std::strerror(errno));
    return true;
}

bool File_Exists(const char* gamePath) {
    if (FindMemoryFile(gamePath)) return true;
    struct stat st;
    return stat(NativePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool File_Rename(const char* fromPath, const char* toPath) {
    return std::rename(NativePath(fromPath, true).c_str(), NativePath(toPath, true).c_str()) == 0;
}

bool File_Remove(const char* gamePath) { return std::remove(NativePath(gamePath, true).c_str()) == 0; }

bool File_MakeDirectory(const char* nativePath) {
    if (!nativePath || !nativePath[0]) return false;
    if (IsDirectory(nativePath)) return true;
    return mkdir(nativePath, 0777) == 0 || (errno == EEXIST && IsDirectory(nativePath));
}

void File_SetMemoryFile(const char* gamePath, const void* data, size_t size) {
    const std::string p = SlashPath(gamePath);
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
    m_fp = std::fopen(NativePath(gamePath, true).c_str(), "wb");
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
    // Non-blocking, so a FIFO does not wait for a writer; it is refused below
    // with everything else that is not a regular file.
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
            case ENOENT:
            case ENOTDIR:
            case ELOOP:
            case ENXIO:
            case ENODEV:
            case ENAMETOOLONG: return FILE_NOT_FOUND;
            default: return FILE_UNREADABLE;
        }
    }
    struct stat st;
    FileOpen result = FILE_OPENED;
    if (fstat(fd, &st) != 0)
        result = FILE_UNREADABLE;
    else if (!S_ISREG(st.st_mode))
        result = FILE_NOT_FOUND;
    else if (maxBytes >= 0 && st.st_size > maxBytes)
        result = FILE_TOO_LARGE;
    else if (const int flags = fcntl(fd, F_GETFL); flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        result = FILE_UNREADABLE;
    if (result == FILE_OPENED) m_fp = fdopen(fd, "rb");
    if (result == FILE_OPENED && !m_fp) result = FILE_UNREADABLE;
    if (result != FILE_OPENED) close(fd);
    return result;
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
    return std::fseek(m_fp, static_cast<long>(offset), SEEK_SET) == 0;
}

int64_t PFile::Tell() const {
    if (m_mem) return m_memPos;
    return m_fp ? static_cast<int64_t>(std::ftell(m_fp)) : -1;
}

int64_t PFile::Size() const {
    if (m_mem) return m_memSize;
    if (!m_fp) return -1;
    const long here = std::ftell(m_fp);
    std::fseek(m_fp, 0, SEEK_END);
    const long end = std::ftell(m_fp);
    std::fseek(m_fp, here, SEEK_SET);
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
