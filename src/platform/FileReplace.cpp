// The atomic replace of a file (the high-score table's save): a new file
// beside the target, flushed, renamed over it, and the rename flushed.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/File.h"
#include "platform/FileInternal.h"
#include "platform/FileSystem.h"

namespace {
bool WriteAll(FileHandle file, const uint8_t* data, size_t size, int* error) {
    size_t done = 0;
    while (done < size) {
        const size_t chunk = File_WriteAllowance(size - done);
        if (chunk == 0) {
            *error = ENOSPC;
            return false;
        }
        const int64_t n = FileSys_Write(file, data + done, chunk, error);
        if (n < 0) return false;
        done += static_cast<size_t>(n);
        File_SpendWrites(static_cast<size_t>(n));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Six characters no other run is likely to pick; an exclusive create makes
// a clash harmless, it only costs another try.
std::string UniqueSuffix() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint8_t bytes[6] = {};
    FileSys_UniqueBytes(bytes, sizeof bytes);
    std::string out;
    for (uint8_t b : bytes) out += kChars[b % (sizeof kChars - 1)];
    return out;
}
}  // namespace

bool File_Replace(const char* gamePath, const void* data, size_t size, std::string* reason) {
    return File_ReplaceNative(File_LayoutPath(gamePath, true), data, size, reason);
}

bool File_ReplaceNative(const std::string& target, const void* data, size_t size, std::string* reason) {
    auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (target.empty() || target.back() == '/') return fail("no file name");
    if (size && !data) return fail("nothing to write");

    // The target is looked at, never opened: a link is not followed, a FIFO
    // never waited on, and a table made read-only stays as it is.
    const ReplaceTarget old = FileSys_LookAtTarget(target);
    if (old.refusal) return fail(old.refusal);
    if (old.error) return fail(std::strerror(old.error));

    // Whatever already lies at a candidate name (a stale file of an earlier
    // run, a link, a FIFO) is left alone: the exclusive create never opens
    // it, never follows it.
    std::string temp;
    FileHandle file = kNoFileHandle;
    for (int attempt = 0; attempt < 100 && file == kNoFileHandle; ++attempt) {
        temp = target + ".new-" + UniqueSuffix();
        int error = 0;
        file = FileSys_CreateNew(temp, &error);
        if (file == kNoFileHandle && error != EEXIST) return fail(std::strerror(error));
    }
    if (file == kNoFileHandle) return fail("no temporary file could be made");

    int error = 0;
    const bool written = WriteAll(file, static_cast<const uint8_t*>(data), size, &error);
    if (written && File_WritesSpent())
        error = ENOSPC;  // the injected fault covers the flush too
    else if (written)
        error = FileSys_SetModeAndSync(file, old.exists, old.mode);
    if (const int closed = FileSys_Close(file); closed != 0 && !error) error = closed;
    if (!error) error = FileSys_RenameOver(temp, target);
    if (error) {
        FileSys_Remove(temp);  // ours: created exclusively above
        return fail(std::strerror(error));
    }
    // The rename itself must reach the disk too.
    if (const int synced = FileSys_SyncDirectory(DirectoryOf(target))) return fail(std::strerror(synced));
    return true;
}

bool File_CanReplace(const char* gamePath, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (File_FindMemoryFile(gamePath)) return true;  // a test's file
    const std::string target = File_LayoutPath(gamePath, true);
    if (target.empty()) return fail(FileSys_NoPlayerDataDir());
    const ReplaceTarget old = FileSys_LookAtTarget(target);
    if (old.refusal) return fail(old.refusal);
    if (old.error) return fail(std::strerror(old.error));
    if (const int error = FileSys_CheckWritableDirectory(DirectoryOf(target))) return fail(std::strerror(error));
    return true;
}
