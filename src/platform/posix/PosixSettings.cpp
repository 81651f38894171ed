// The settings file on a POSIX system: its place under the XDG directories,
// and its reading and atomic writing.
#include "platform/Settings.h"

#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A settings file is a few lines; anything bigger is not one.
constexpr off_t kMaxFileBytes = 4096;

std::string ErrorText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// mkdir -p of the directories above path.
bool MakeParents(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string dir = path.substr(0, at);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string Settings_Path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/vornix/vornix.cfg";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/vornix/vornix.cfg";
    return "";
}

bool Settings_Load(const std::string& path, PSettings& out, std::string* warning) {
    out = PSettings();
    if (path.empty()) return true;
    // Non-blocking: a FIFO in the file's place must not stall the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return true;
        if (warning) *warning = ErrorText("cannot read", path);
        return false;
    }
    struct stat st;
    std::string why;
    std::string text;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (st.st_size > kMaxFileBytes) {
        why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else {
        char buf[kMaxFileBytes + 1];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                break;
            }
            text.append(buf, size_t(n));
            if (text.size() > size_t(kMaxFileBytes)) {
                why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
                break;
            }
        }
    }
    close(fd);
    return Settings_LoadText(path, text, why, out, warning);
}

namespace {
// The text of the settings file now, when it is one that can be read (a
// link is read through); empty otherwise.
std::string CurrentText(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat st;
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes) {
        char buf[kMaxFileBytes + 1];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || text.size() + size_t(n) > size_t(kMaxFileBytes)) {
                text.clear();
                break;
            }
            text.append(buf, size_t(n));
        }
    }
    close(fd);
    if (text.find('\0') != std::string::npos) text.clear();
    return text;
}

// Where a write of path goes: the file itself, or, for a symbolic link (a
// dotfile manager's), the file it leads to, followed link by link.
std::string WriteTarget(std::string path) {
    for (int hops = 0; hops < 16; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char target[4096];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) return path;
        target[n] = '\0';
        if (target[0] == '/') {
            path = target;
        } else {
            const size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
    }
    return path;  // a loop: the replace refuses the link it ends at
}
}  // namespace

bool Settings_Save(const std::string& path, const PSettings& settings, std::string* warning) {
    if (path.empty()) {
        if (warning) *warning = "no settings file: neither XDG_CONFIG_HOME nor HOME is set";
        return false;
    }
    if (!MakeParents(path)) {
        if (warning) *warning = ErrorText("cannot make the directory for", path);
        return false;
    }
    const std::string target = WriteTarget(path);
    const std::string text = Settings_Update(CurrentText(target), settings);
    // The table's safe replace: a random name made exclusively beside the
    // target, never through a link, flushed, renamed over it.
    std::string reason;
    if (File_ReplaceNative(target, text.data(), text.size(), &reason)) return true;
    if (warning) *warning = "cannot write " + target + ": " + reason;
    return false;
}
