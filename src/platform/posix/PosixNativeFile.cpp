/*
 * Reads whole files under a size limit and opens output files without overwriting the game's own.
 * Both paths open without blocking, judge the opened descriptor by its type, and only then restore
 * blocking mode. An output path is first compared with the caller's list of own files and
 * directories, and its old content survives until the truncating call. Failures come back as false
 * or null, mostly with a short reason in an optional string.
 */
#include "platform/NativeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string What(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device";
    if (S_ISSOCK(st.st_mode)) return "it is a socket";
    return "it is not a regular file";
}

// Returns false so a caller can store the reason and fail in one expression; a null `why` drops
// the text.
bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// The absolute path of `path` with its directory's links resolved (the last
// name kept as it is); empty when the directory does not exist.
std::string Resolved(const std::string& path) {
    // With /home/u as the working directory, "out/a.txt" splits into "out" and "a.txt" and gives
    // "/home/u/out/a.txt". Only the directory must exist, so a file yet to be created still gets a
    // path.
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char real[PATH_MAX];
    if (!realpath(dir.c_str(), real)) return "";
    std::string out = real;
    if (name.empty() || name == ".") return out;
    if (out != "/") out += '/';
    return out + name;
}

std::string Directory(const std::string& resolved) {
    const size_t slash = resolved.rfind('/');
    return slash == 0 ? "/" : resolved.substr(0, slash);
}

}  // namespace

bool Native_ReadWhole(const char* path, size_t maxBytes, std::vector<char>* out, std::string* why) {
    out->clear();
    // Non-blocking, so a FIFO does not wait for a writer: it is refused below.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Fail(why, std::strerror(errno));
    struct stat st;
    bool ok = true;
    if (fstat(fd, &st) != 0) {
        ok = Fail(why, std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        ok = Fail(why, What(st));
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ok = Fail(why, "it is larger than " + std::to_string(maxBytes >> 20) + " MiB");
    } else if (const int flags = fcntl(fd, F_GETFL); flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ok = Fail(why, std::strerror(errno));
    }
    char block[65536];
    // The limit is tested before each append, since the file can grow after fstat. With a limit of
    // 100000, a first block of 65536 is kept, and a second of 40000 is refused because the sum is
    // 105536.
    while (ok) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = Fail(why, std::strerror(errno));
        } else if (n == 0) {
            break;
        } else if (out->size() + static_cast<size_t>(n) > maxBytes) {
            ok = Fail(why, "it is larger than " + std::to_string(maxBytes >> 20) + " MiB");  // it grew
        } else {
            out->insert(out->end(), block, block + n);
        }
    }
    close(fd);
    // A failure midway leaves `out` empty, never holding part of the file.
    if (!ok) out->clear();
    return ok;
}

bool Native_CheckOutput(const char* path, const std::vector<std::string>& own, std::string* why) {
    if (!path || !path[0]) return Fail(why, "no file name");
    struct stat st;
    // stat follows links, so a link is judged by what it points to. A path that does not exist yet
    // passes the type test.
    const bool exists = stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return Fail(why, What(st));
    const std::string target = Resolved(path);
    for (const std::string& mine : own) {
        if (mine.empty()) continue;
        struct stat ms;
        const bool mineExists = stat(mine.c_str(), &ms) == 0;
        if (mineExists && S_ISDIR(ms.st_mode)) {
            char real[PATH_MAX];
            if (!target.empty() && realpath(mine.c_str(), real) && Directory(target) == real)
                return Fail(why, "it is in the game's directory " + mine);
            continue;
        }
        // Device and inode together identify a file, so another hard link or a symbolic link to it
        // is caught too. The path comparison below covers files that do not exist yet.
        const bool sameFile = exists && mineExists && st.st_dev == ms.st_dev && st.st_ino == ms.st_ino;
        if (sameFile || (!target.empty() && target == Resolved(mine)))
            return Fail(why, "it is the game's own file " + mine);
    }
    return true;
}

FILE* Native_OpenOutput(const char* path, const std::vector<std::string>& own, std::string* why) {
    if (!Native_CheckOutput(path, own, why)) return nullptr;
    // No O_TRUNC: the old bytes stay until the run writes. Non-blocking and
    // checked again after the open, for what was put there meanwhile.
    const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why) *why = "it is not a regular file";
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Unlike fopen, fdopen with "wb" does not truncate. On success the stream owns the descriptor,
    // and fclose closes both.
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        if (why) *why = std::strerror(errno);
        close(fd);
    }
    return file;
}

bool Native_Truncate(FILE* file) {
    // Buffered bytes must go out before the cut, or a later flush would write them into the
    // emptied file.
    if (!file || std::fflush(file) != 0) return false;
    if (ftruncate(fileno(file), 0) != 0) return false;
    // ftruncate leaves the file offset alone; without the rewind the next write would leave a gap
    // of zeros at the start.
    return std::fseek(file, 0, SEEK_SET) == 0;
}
