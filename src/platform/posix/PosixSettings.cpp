// The settings file's system calls on a POSIX system: its place under the
// XDG directories, its reading, its directories and its links.
#include "platform/Settings.h"
#include "platform/SettingsSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string Settings_Path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/vornix/vornix.cfg";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/vornix/vornix.cfg";
    return "";
}

const char* SettingsSys_NoPath() { return "no settings file: neither XDG_CONFIG_HOME nor HOME is set"; }

SettingsRead SettingsSys_Read(const std::string& path, size_t maxBytes, std::string* text, std::string* why) {
    text->clear();
    why->clear();
    // Non-blocking: a FIFO in the file's place must not stall the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return SETTINGS_NO_FILE;
        *why = std::strerror(errno);
        return SETTINGS_NOT_OPENED;
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        *why = tooLarge;
    } else {
        std::vector<char> buf(maxBytes + 1);
        ssize_t n;
        while ((n = read(fd, buf.data(), buf.size())) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *why = std::strerror(errno);
                break;
            }
            text->append(buf.data(), size_t(n));
            if (text->size() > maxBytes) {
                *why = tooLarge;
                break;
            }
        }
    }
    close(fd);
    if (!why->empty()) text->clear();
    return SETTINGS_OPENED;
}

// mkdir -p of the directories above path.
bool SettingsSys_MakeParents(const std::string& path, std::string* why) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string dir = path.substr(0, at);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = std::strerror(errno);
            return false;
        }
    }
    return true;
}

// A symbolic link is followed link by link.
std::string SettingsSys_WriteTarget(const std::string& start) {
    std::string path = start;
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
