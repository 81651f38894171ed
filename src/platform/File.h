#pragma once
// Files. Game paths are written with '\' (data\title.bmp); they are mapped to
// the native separator here. Text reading drops a CR right before each LF, so
// files written on either platform read the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Where the game's paths lead. By default (and in the tests) they are
// relative to the current directory. A program calls File_UseDesktopLayout
// once at start; the choice rests on where the program itself is, never on
// the current directory, so that an installed game started in a folder that
// happens to hold a data/ still plays:
enum FileLayout {
    FILE_LAYOUT_GIVEN,      // dataRoot (--data DIR): the game's paths are relative to it
    FILE_LAYOUT_BESIDE,     // data/ beside the program (a copy unpacked from an
                            // archive): everything, scores too, stays there
    FILE_LAYOUT_INSTALLED,  // PREFIX/share/games/vornix/ for a program in PREFIX/games/ (on
                            // Windows data\ beside the .exe, as installed or unzipped)
    FILE_LAYOUT_WORKING,    // neither (a program in a build tree): the current directory
};
// With GIVEN and INSTALLED, data\hiscores.dat (and its temporary files) live
// in $XDG_DATA_HOME/vornix/ (~/.local/share/vornix/), seeded from the shipped
// table on the first run; the data root is never written. programPath is the
// program's own file (by default the running one's).
FileLayout File_UseDesktopLayout(const char* dataRoot, const char* programPath = nullptr);
void File_UsePortableLayout();
// A run that must leave the player's table alone (a demo being shown, a
// recording replayed): the table is read from a copy of the one the game
// would read, or from `table` when given (the bytes of a table file), made
// in a fresh scratch directory, and saves go there. File_DropScoresApart
// removes the copy and puts the table back where it was. False when no
// scratch table could be made (nothing changed).
bool File_KeepScoresApart(const std::string* table = nullptr);
void File_DropScoresApart();
// For a signal handler on the way out: removes the scratch table's files
// and directory with nothing but unlink and rmdir (async-signal-safe).
void File_RemoveScratchNow();
// Removes the scratch directories of runs that are gone (killed, crashed)
// from the temporary directory; those of runs still alive stay.
void File_SweepScratch();
// The absolute native path a game path opens (forWriting: where a write goes).
std::string File_NativePath(const char* gamePath, bool forWriting = false);

bool File_Exists(const char* gamePath);
// Replaces `to` with `from` in one step (rename over).
bool File_Rename(const char* fromPath, const char* toPath);
bool File_Remove(const char* gamePath);
// A directory at a native path (not a game path): true when it is one
// already or was made (its parent must exist).
bool File_MakeDirectory(const char* nativePath);

// Replaces the file at gamePath with `size` bytes, so that it is at every
// moment either the old file or the whole new one, also across a kill or a
// power loss: the bytes go to a new, uniquely named file beside the target
// (created exclusively, never through a link, never reusing whatever lies
// there), are flushed to the disk, and that file is renamed over the target;
// then the directory is flushed. A target that is a symbolic link, not a
// regular file, or read-only is refused and kept as it is. On failure the
// old file is untouched, nothing is left behind, and `reason` (when given)
// says what went wrong.
bool File_Replace(const char* gamePath, const void* data, size_t size, std::string* reason);
// The same replace at a native path (the settings file, the player's first
// copy of the shipped table).
bool File_ReplaceNative(const std::string& nativePath, const void* data, size_t size, std::string* reason);
// Where a game path leads and what lies there, for a message: "NATIVE: what
// is wrong" ("No such file or directory", "it is a directory", ...).
std::string File_Describe(const char* gamePath);
// What changes when the file at a native path is replaced or written, as one
// number (0: no file); allocates nothing, so a game loop may ask.
uint64_t File_Stamp(const std::string& nativePath);
// Whether File_Replace could replace the file at gamePath now (what it
// refuses, a directory that is missing or cannot be written); reason says
// why not.
bool File_CanReplace(const char* gamePath, std::string* reason);

// How opening a file for reading went.
enum FileOpen {
    FILE_OPENED,
    FILE_NOT_FOUND,   // missing, or not a regular file (a directory, FIFO, device)
    FILE_UNREADABLE,  // there, but it cannot be read (permissions, I/O error)
    FILE_TOO_LARGE,   // larger than the caller's limit
};

class PFile {
public:
    PFile() = default;
    ~PFile();
    PFile(const PFile&) = delete;
    PFile& operator=(const PFile&) = delete;

    // mode: "r" (text read), "rb" (binary read) or "wb" (binary write,
    // truncating). Returns false when the file cannot be opened. Reading
    // opens only regular files, as OpenRead does.
    bool Open(const char* gamePath, const char* mode);
    // Opens for reading (text or binary) without ever blocking: anything but
    // a regular file is refused before a byte is read, and so is a file of
    // more than maxBytes (no limit when negative).
    FileOpen OpenRead(const char* gamePath, bool text, int64_t maxBytes = -1);
    void Close();
    bool IsOpen() const;

    // Reads one line into buf (at most size - 1 characters, NUL-terminated).
    // The LF is consumed and not stored; a CR right before it is dropped.
    // The rest of a line too long for buf is skipped. Returns false at end
    // of file when nothing was read.
    bool ReadLine(char* buf, int size);
    // Binary reads; return the number of bytes read.
    size_t Read(void* dst, size_t bytes);
    bool Seek(int64_t offset);
    int64_t Tell() const;
    int64_t Size() const;
    // Returns the number of bytes written (less than asked on failure).
    size_t Write(const void* src, size_t bytes);
    // Pushes written data to the disk; false on failure.
    bool Flush();

private:
    FILE* m_fp = nullptr;
    const uint8_t* m_mem = nullptr;  // in-memory file (tests, fuzzing)
    int64_t m_memSize = 0;
    int64_t m_memPos = 0;
    bool m_text = false;
    bool m_write = false;
};
