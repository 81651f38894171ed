// The lock beside a saved file through the Windows API: an exclusive
// LockFileEx on the lock file, tried again until the wait is over.
#include "platform/FileLock.h"

#include "platform/File.h"
#include "platform/win32/Wide.h"

PFileLock::~PFileLock() { Release(); }

bool PFileLock::Acquire(const char* gamePath, int waitMs, std::string* why) {
    // A lock this object already holds is dropped first, because m_handle is overwritten below and
    // the old handle would leak. A failed call therefore leaves no lock held.
    Release();
    const std::string target = File_NativePath(gamePath, true);
    if (target.empty()) {
        if (why) *why = "no file name";
        return false;
    }
    const std::string path = target + ".lock";
    // Sharing for reading and writing lets every contender open the file, so the contest is
    // settled by LockFileEx and not by this call.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (why) *why = path + ": " + Win32_ErrorText(GetLastError());
        return false;
    }
    // The wait is counted in sleeps, not by a clock. With waitMs 25 the lock is tried at 0, 10, 20
    // and 30, then given up; with 0 it is tried once.
    for (int waited = 0;; waited += 10) {
        OVERLAPPED at = {};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            m_fd = 1;
            m_handle = file;
            return true;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
            if (why) *why = path + ": " + Win32_ErrorText(GetLastError());
            break;
        }
        if (waited >= waitMs) {
            if (why) *why = path + ": held by another game for " + std::to_string(waitMs / 1000) + " s";
            break;
        }
        Sleep(10);
    }
    CloseHandle(file);
    return false;
}

void PFileLock::Release() {
    // Here m_fd only marks whether m_handle is held, which makes a second Release harmless.
    if (m_fd < 0) return;
    CloseHandle(static_cast<HANDLE>(m_handle));  // drops the lock
    m_handle = nullptr;
    m_fd = -1;
}
