// Scratch tables on POSIX: the owner lock that tells a live run's scratch
// directory from a dead one's, the removal a signal handler may make, and
// the sweep of what killed runs left behind.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {
constexpr const char* kScratchPrefix = "vornix-scores-";
constexpr const char* kOwnerLock = "owner.lock";

// What File_RemoveScratchNow removes, made ready beforehand (a signal
// handler may not build strings) and only read while g_signalArmed is set.
constexpr const char* kSignalNames[] = {"hiscores.dat", "hiscores.dat.lock", kOwnerLock};
std::string g_signalFiles[3];
std::string g_signalDir;
volatile sig_atomic_t g_signalArmed = 0;

// The names a scratch directory can hold.
bool IsScratchFile(const std::string& name) {
    return name == "hiscores.dat" || name == "hiscores.dat.lock" || name == kOwnerLock ||
           name.compare(0, 17, "hiscores.dat.new-") == 0;
}

void RemoveScratchFiles(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (IsScratchFile(e->d_name)) unlink((dir + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());  // fails, harmlessly, when something else was put there
}

std::string ScratchRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/";
}
}  // namespace

FileHandle FileSys_OwnScratch(const std::string& dir) {
    const int fd = open((dir + kOwnerLock).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return kNoFileHandle;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        unlink((dir + kOwnerLock).c_str());
        return kNoFileHandle;
    }
    g_signalArmed = 0;
    for (int i = 0; i < 3; ++i) g_signalFiles[i] = dir + kSignalNames[i];
    g_signalDir = dir;
    g_signalArmed = 1;
    return fd;
}

void FileSys_DropScratch(FileHandle owner, const std::string& dir) {
    g_signalArmed = 0;  // a signal from now on has nothing to remove
    RemoveScratchFiles(dir);
    if (owner != kNoFileHandle) close(static_cast<int>(owner));  // after the files: the lock keeps sweepers out
}

void File_RemoveScratchNow() {
    if (!g_signalArmed) return;
    for (const std::string& file : g_signalFiles) unlink(file.c_str());
    rmdir(g_signalDir.c_str());
}

void File_SweepScratch() {
    const std::string root = ScratchRoot();
    DIR* d = opendir(root.c_str());
    if (!d) return;
    const time_t now = time(nullptr);
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, std::strlen(kScratchPrefix), kScratchPrefix) != 0) continue;
        const std::string dir = root + name + "/";
        struct stat st;
        if (lstat((root + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        const int owner = open((dir + kOwnerLock).c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        bool stale;
        if (owner >= 0) {
            stale = flock(owner, LOCK_EX | LOCK_NB) == 0;  // its run is gone (ours holds its own lock)
        } else {
            // No owner lock: a directory being made this moment, or one of a
            // game from before the lock; only the latter is a day old.
            stale = errno == ENOENT && now - st.st_mtime > 24 * 60 * 60;
        }
        if (stale) RemoveScratchFiles(dir);
        if (owner >= 0) close(owner);
    }
    closedir(d);
}
