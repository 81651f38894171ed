// The file layer's system calls on POSIX systems (Linux, the web page's
// file system): the only file of the layer that includes an OS header.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace {
// An empty string stays empty; adding a slash would turn "no directory" into the root.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}
}  // namespace

bool FileSys_IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Follows symbolic links, so a link to a regular file counts as one, unlike in
// FileSys_LookAtTarget.
bool FileSys_IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSys_IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FileSys_FromNative(const char* nativePath) { return nativePath ? nativePath : ""; }

// Only puts the working directory in front and resolves nothing: "../a" in /home becomes
// "/home/../a". An empty path, or any path when getcwd fails, comes back unchanged.
std::string FileSys_AbsolutePath(const std::string& path) {
    if (path.empty() || FileSys_IsAbsolute(path)) return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return WithSlash(cwd) + path;
}

// EEXIST is also given when a plain file has the name, hence the second look. The parent must
// already exist.
bool FileSys_MakeDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && FileSys_IsDirectory(path));
}

bool FileSys_MakeDirectories(const std::string& dir) {
    // Creates each prefix that ends before a slash, then the whole: "/a/b" makes "/a" at i = 2 and
    // "/a/b" at i = 4. Starting at 1 keeps a leading slash from giving an empty prefix.
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        const std::string part = dir.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST was accepted above whatever had the name, so the end result is checked here; an empty
    // `dir` also fails here.
    return FileSys_IsDirectory(dir);
}

std::string FileSys_ProgramDir() {
    char exe[4096];
    // readlink writes no terminating NUL, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = '\0';
    std::string dir(exe);
    // Cuts after the last slash and keeps it: "/opt/x/game" gives "/opt/x/". Without a slash, npos
    // + 1 wraps to 0 and the result is empty.
    dir.erase(dir.rfind('/') + 1);
    return dir;
}

// $XDG_DATA_HOME/vornix/, or ~/.local/share/vornix/; empty when neither is set.
std::string FileSys_PlayerDataDir() {
    // A relative XDG_DATA_HOME is passed over and HOME is tried instead.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return WithSlash(xdg) + "vornix/";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return WithSlash(home) + ".local/share/vornix/";
    return "";
}

const char* FileSys_NoPlayerDataDir() { return "no directory for it: neither XDG_DATA_HOME nor HOME is set"; }

bool FileSys_ScoresBesideProgram() { return true; }

// PREFIX/games/ and PREFIX/share/games/vornix/, whatever the prefix.
std::string FileSys_InstalledRoot(const std::string& programDir) { return programDir + "../share/games/vornix/"; }

// mkdtemp replaces the six X's in place and creates the directory for this user alone, so
// `pattern` must be writable and holds the real name afterwards. A relative TMPDIR is ignored in
// favour of /tmp.
std::string FileSys_MakeScratchDir(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = WithSlash(tmp && tmp[0] == '/' ? tmp : "/tmp") + prefix + "XXXXXX";
    if (!mkdtemp(&pattern[0])) return "";
    return WithSlash(pattern);
}

void FileSys_RemoveDirectory(const std::string& dir) { rmdir(dir.c_str()); }

FILE* FileSys_Open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool FileSys_Seek(FILE* fp, int64_t offset) { return std::fseek(fp, static_cast<long>(offset), SEEK_SET) == 0; }

int64_t FileSys_Tell(FILE* fp) { return static_cast<int64_t>(std::ftell(fp)); }

// rename replaces an existing `to` in one step, so other processes see either the old file or the
// new one. Both names must be on the same file system, otherwise it fails with EXDEV.
int FileSys_RenameOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

int FileSys_Remove(const std::string& path) { return std::remove(path.c_str()) != 0 ? errno : 0; }

// *fp is non-null only with FILE_OPENED, and the caller then has to close it. A negative maxBytes
// means no limit; a file of exactly maxBytes still opens.
FileOpen FileSys_OpenRead(const std::string& path, int64_t maxBytes, FILE** fp) {
    *fp = nullptr;
    // Non-blocking, so a FIFO does not wait for a writer; it is refused below
    // with everything else that is not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Errors that mean the name leads to no usable file count as not found; others, such as
        // EACCES, are reported as unreadable.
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
    // Checks the open descriptor and not the path, so the file judged is the one that will be
    // read. O_NONBLOCK was only for the open and is taken off before stdio gets the descriptor.
    if (fstat(fd, &st) != 0)
        result = FILE_UNREADABLE;
    else if (!S_ISREG(st.st_mode))
        result = FILE_NOT_FOUND;
    else if (maxBytes >= 0 && st.st_size > maxBytes)
        result = FILE_TOO_LARGE;
    else if (const int flags = fcntl(fd, F_GETFL); flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        result = FILE_UNREADABLE;
    // From a successful fdopen on, the stream owns the descriptor; if it fails, the descriptor is
    // still ours and is closed below.
    if (result == FILE_OPENED) *fp = fdopen(fd, "rb");
    if (result == FILE_OPENED && !*fp) result = FILE_UNREADABLE;
    if (result != FILE_OPENED) close(fd);
    return result;
}

ReplaceTarget FileSys_LookAtTarget(const std::string& path) {
    ReplaceTarget target;
    struct stat old;
    // lstat looks at the link itself, so a link is refused and not followed to its target.
    if (lstat(path.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) {
            target.refusal = "it is a symbolic link";
        } else if (!S_ISREG(old.st_mode)) {
            target.refusal = "it is not a regular file";
        } else if ((old.st_mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0) {
            target.refusal = "it is read-only";
        } else {
            target.exists = true;
            // Keeps the permission bits and drops the file type: 0100644 becomes 0644.
            target.mode = old.st_mode & 07777;
        }
    } else if (errno != ENOENT) {
        // A missing file is no error: `exists`, `refusal` and `error` are simply not set here.
        target.error = errno;
    }
    return target;
}

void FileSys_UniqueBytes(uint8_t* bytes, size_t count) {
    static unsigned counter = 0;
    // getentropy refuses more than 256 bytes in one call; such a request goes on to the arithmetic
    // below, like any other failure.
    if (getentropy(bytes, count) == 0) return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t mix = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32) ^ (++counter * 2654435761u);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(mix);
        mix = mix * 6364136223846793005ull + 1442695040888963407ull;
    }
}

// O_EXCL makes this fail with EEXIST when the name is taken, even by a dangling link, so an
// existing file is never overwritten. *error is written only on failure.
FileHandle FileSys_CreateNew(const std::string& path, int* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno;
        return kNoFileHandle;
    }
    return fd;
}

// May write fewer than `bytes`; the caller has to go on from the count returned. Only an
// interrupted call is repeated here.
int64_t FileSys_Write(FileHandle file, const void* data, size_t bytes, int* error) {
    for (;;) {
        const ssize_t n = write(static_cast<int>(file), data, bytes);
        if (n >= 0) return n;
        if (errno != EINTR) {
            *error = errno;
            return -1;
        }
    }
}

int FileSys_SetModeAndSync(FileHandle file, bool setMode, uint32_t mode) {
    const int fd = static_cast<int>(file);
    // fchmod is not subject to the umask, unlike the mode given at creation. It comes before fsync
    // so that the flush covers the new mode too.
    if (setMode && fchmod(fd, static_cast<mode_t>(mode)) != 0) return errno;
    if (fsync(fd) != 0) return errno;
    return 0;
}

// Some file systems report a failed write only at close, so its error is passed on.
int FileSys_Close(FileHandle file) { return close(static_cast<int>(file)) != 0 ? errno : 0; }

int FileSys_CheckWritableDirectory(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (access(dir.c_str(), W_OK) != 0) return errno;
    return 0;
}

// Flushing a file does not flush its name; a creation or rename is sure to survive a crash only
// once the directory is synced as well.
int FileSys_SyncDirectory(const std::string& dir) {
    // A file system that cannot flush a directory (EINVAL) has nothing to
    // flush.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return errno;
    int error = 0;
    // The error is saved now because the close below may change errno.
    if (fsync(dirFd) != 0 && errno != EINVAL) error = errno;
    close(dirFd);
    return error;
}

// Gives the end of a message about the path: why it cannot be read as a file, or its size when it
// can.
std::string FileSys_Describe(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    return std::to_string(static_cast<long long>(st.st_size)) + " bytes";
}

// Mixes inode, size and modification time into one number to compare with an earlier stamp. The
// inode tells a file renamed over the old one apart even when size and time match. 0 is kept for
// "cannot be looked at", so a hash of 0 becomes 1.
uint64_t FileSys_Stamp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : {static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
                       static_cast<uint64_t>(st.st_mtim.tv_sec), static_cast<uint64_t>(st.st_mtim.tv_nsec)})
        h = (h ^ v) * 1099511628211ull;
    return h ? h : 1;
}
