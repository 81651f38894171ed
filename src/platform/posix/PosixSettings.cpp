// The settings file on a POSIX system: its place under the XDG directories,
// and its reading and atomic writing.
#include "platform/Settings.h"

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

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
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
        if (why.empty() && text.find('\0') != std::string::npos) why = "not a text file";
    }
    close(fd);
    // The file was there: the player has started the game before.
    if (why.empty() && Settings_Parse(text, out, &why)) {
        out.started = true;
        return true;
    }
    out = PSettings();
    out.started = true;
    if (warning) *warning = path + " is damaged (" + why + "); using the defaults";
    return false;
}

bool Settings_Save(const std::string& path, const PSettings& settings, std::string* warning) {
    if (path.empty()) {
        if (warning) *warning = "no settings file: neither XDG_CONFIG_HOME nor HOME is set";
        return false;
    }
    if (!MakeParents(path)) {
        if (warning) *warning = ErrorText("cannot make the directory for", path);
        return false;
    }
    const std::string temp = path + ".tmp" + std::to_string(long(getpid()));
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (warning) *warning = ErrorText("cannot write", temp);
        return false;
    }
    bool ok = WriteAll(fd, Settings_Format(settings)) && fsync(fd) == 0;
    if (!ok && warning) *warning = ErrorText("cannot write", temp);
    if (close(fd) != 0 && ok) {
        ok = false;
        if (warning) *warning = ErrorText("cannot write", temp);
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        if (warning) *warning = ErrorText("cannot replace", path);
    }
    if (!ok) unlink(temp.c_str());
    return ok;
}
