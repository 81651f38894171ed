/*
 * Guards a game file against other processes with an flock on a neighbour named after it plus
 * ".lock". Acquire polls for the lock and keeps the descriptor in m_fd; Release or the destructor
 * closes it. The lock file itself stays on disk, so its mere presence does not mean that it is
 * held.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"

PFileLock::~PFileLock() { Release(); }

bool PFileLock::Acquire(const char* gamePath, int waitMs, std::string* why) {
    // Drops an earlier lock first, so a failed Acquire leaves this object holding none.
    Release();
    const std::string target = File_NativePath(gamePath, true);
    if (target.empty()) {
        if (why) *why = "no file name";
        return false;
    }
    const std::string path = target + ".lock";
    // Never through a link, never a FIFO's wait: only a regular file of
    // our own making (or an earlier game's) is a lock.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (why) *why = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (why) *why = path + ": not a regular file";
        return false;
    }
    // Tries before it waits: waitMs 0 gives one attempt, 25 gives four, at 0, 10, 20 and 30.
    for (int waited = 0;; waited += 10) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            if (why) *why = path + ": " + std::strerror(errno);
            break;
        }
        if (waited >= waitMs) {
            if (why) *why = path + ": held by another game for " + std::to_string(waitMs / 1000) + " s";
            break;
        }
        const timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    close(fd);
    return false;
}

void PFileLock::Release() {
    if (m_fd < 0) return;
    close(m_fd);  // drops the lock
    m_fd = -1;
}
