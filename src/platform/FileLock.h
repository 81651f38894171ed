#pragma once
// An advisory lock shared by every game that saves one file: a lock file
// beside it (its name + ".lock"), held while a save re-reads the file, merges
// its own changes in and replaces it, so two games never save over each
// other. The lock file is made once and stays; it holds nothing.
#include <string>

// How long a save waits for another game's save before it goes on without
// the lock (a game stopped in the middle of its save must not block others).
constexpr int FILE_LOCK_WAIT_MS = 3000;

class PFileLock {
public:
    PFileLock() = default;
    ~PFileLock();
    PFileLock(const PFileLock&) = delete;
    PFileLock& operator=(const PFileLock&) = delete;

    // Takes the lock of gamePath's file, waiting at most waitMs. False when
    // it is not held: another game kept it for longer, or no lock file can
    // be made there (why says which); the caller may go on without it.
    bool Acquire(const char* gamePath, int waitMs, std::string* why);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;             // held when >= 0
    [[maybe_unused]] void* m_handle = nullptr;  // the lock file where descriptors are not used
};
