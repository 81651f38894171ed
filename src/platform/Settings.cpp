/*
 * Finds, reads and writes the player's settings as a small text of "key = value" lines. Loading
 * starts from the defaults, reads a bounded amount from a regular file and hands it to the parser,
 * which gives out values only when the whole text is good. Saving formats the values into a
 * temporary file and renames it over the real one. An empty path means there is no place for the
 * file: loading then quietly keeps the defaults, while saving fails.
 */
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

// The carriage return is among the trimmed characters, so lines ending in CR LF parse as well.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r";
    const size_t first = s.find_first_not_of(ws);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// A whole decimal number in [lo, hi], nothing else.
bool ReadInt(const std::string& text, int lo, int hi, int& out) {
    // Nine digits reach 999999999 at most, which fits an int, so the sum below cannot overflow. On
    // failure `out` keeps its value.
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

// Takes the reason from errno, so it has to run before another system call can change it.
std::string ErrorText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// mkdir -p of the directories above path.
bool MakeParents(const std::string& path) {
    // Starting at 1 skips the root's slash. For /a/b/c.cfg this makes /a, then /a/b; no slash
    // follows c.cfg, so the file's own name is never made a directory.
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
        // An interrupted write is tried again, and a short one goes on from `done`.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string Settings_Path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value is passed over, since the file's place would then depend on the working
    // directory.
    if (config && config[0] == '/') return std::string(config) + "/vornix/vornix.cfg";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/vornix/vornix.cfg";
    return "";
}

bool Settings_Parse(const std::string& text, PSettings& out, std::string* why) {
    // Works on a copy: keys missing from the text keep the caller's values, and a bad line leaves
    // `out` untouched.
    PSettings s = out;
    size_t start = 0;
    int lineNo = 0;
    // After the last line `start` is size + 1, which ends the loop. A text ending in a newline
    // gives one more, empty line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        bool ok = eq != std::string::npos;
        if (ok) {
            const std::string key = Trim(line.substr(0, eq));
            const std::string value = Trim(line.substr(eq + 1));
            int flag = 0;
            ok = !key.empty();
            // An unknown key leaves `ok` true and is ignored, but a known key with a bad value
            // fails the whole text. When a key comes twice, the later line wins.
            if (key == "music_volume")
                ok = ReadInt(value, 0, 100, s.musicVolume);
            else if (key == "sound_volume")
                ok = ReadInt(value, 0, 100, s.soundVolume);
            else if (key == "window_scale")
                ok = ReadInt(value, 0, SETTINGS_MAX_SCALE, s.windowScale);
            else if (key == "fullscreen" && (ok = ReadInt(value, 0, 1, flag)))
                s.fullscreen = flag != 0;
        }
        if (!ok) {
            if (why) *why = "line " + std::to_string(lineNo) + " is not a setting: " + line;
            return false;
        }
    }
    out = s;
    return true;
}

// The keys must match those Settings_Parse knows. Unknown keys and the player's own comments are
// not carried over into the new text.
std::string Settings_Format(const PSettings& s) {
    return "# Vornix settings, rewritten by the game when they change.\n"
           "music_volume = " + std::to_string(s.musicVolume) + "\n" +
           "sound_volume = " + std::to_string(s.soundVolume) + "\n" +
           "fullscreen = " + (s.fullscreen ? "1" : "0") + "\n" +
           "window_scale = " + std::to_string(s.windowScale) + "\n";
}

bool Settings_Load(const std::string& path, PSettings& out, std::string* warning) {
    // Set before anything can fail, so the caller has usable settings whatever is returned.
    out = PSettings();
    if (path.empty()) return true;
    // Non-blocking: a FIFO in the file's place must not stall the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No file yet, as before the first save, is not an error and gives no warning.
        if (errno == ENOENT || errno == ENOTDIR) return true;
        if (warning) *warning = ErrorText("cannot read", path);
        return false;
    }
    struct stat st;
    std::string why;
    std::string text;
    // Asks about the open descriptor rather than the path, so the file checked is the one read.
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
            // Counted again while reading, because the file can grow after fstat: 4096 bytes pass,
            // 4097 do not.
            if (text.size() > size_t(kMaxFileBytes)) {
                why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
                break;
            }
        }
        // The parser would let a zero byte through in a comment or behind an unknown key, so the
        // whole text is searched.
        if (why.empty() && text.find('\0') != std::string::npos) why = "not a text file";
    }
    close(fd);
    if (why.empty() && Settings_Parse(text, out, &why)) return true;
    out = PSettings();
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
    // Being in the same directory keeps the rename within one file system, and the process id
    // keeps two running games off each other's file.
    const std::string temp = path + ".tmp" + std::to_string(long(getpid()));
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (warning) *warning = ErrorText("cannot write", temp);
        return false;
    }
    // The data is flushed before the rename, so the real name does not come to stand for contents
    // still unwritten.
    bool ok = WriteAll(fd, Settings_Format(settings)) && fsync(fd) == 0;
    if (!ok && warning) *warning = ErrorText("cannot write", temp);
    // Closing can report a late write error. It runs after a failure too, to release the
    // descriptor, and then the earlier warning stays.
    if (close(fd) != 0 && ok) {
        ok = false;
        if (warning) *warning = ErrorText("cannot write", temp);
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        if (warning) *warning = ErrorText("cannot replace", path);
    }
    // The previous settings file is still in place after a failure; only the temporary one goes.
    if (!ok) unlink(temp.c_str());
    return ok;
}
