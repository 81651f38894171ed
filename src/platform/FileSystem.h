#pragma once
// The operating system under the file layer: every call it makes that is
// not the C library's. One implementation per system family
// (platform/posix/ for Linux, the web and every POSIX system; the calls the
// Windows build's in platform/win32/). Paths here are native with '/'
// separators (on Windows too, where '\\' is taken as well); what the game
// shows goes through FileSys_AbsolutePath. Errors are errno values (0 is
// success), worded by std::strerror.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/File.h"

bool FileSys_IsDirectory(const std::string& path);
bool FileSys_IsRegularFile(const std::string& path);
bool FileSys_IsAbsolute(const std::string& path);
// A path the program was given (--data, its own), with '/' separators.
std::string FileSys_FromNative(const char* nativePath);
// path, when relative, as the current directory's: the system's own form.
std::string FileSys_AbsolutePath(const std::string& path);
// One directory (its parent must exist): true when made or one already.
bool FileSys_MakeDirectory(const std::string& path);
// Makes dir and every directory above it that is missing (dir ends in '/').
bool FileSys_MakeDirectories(const std::string& dir);
// The directory of the running program, ending in '/'; empty if unknown.
std::string FileSys_ProgramDir();
// Where the player's own files go (the scores of an installed run), ending
// in '/'; empty when the player has no such directory.
std::string FileSys_PlayerDataDir();
// Why a table cannot be saved when there is no such directory.
const char* FileSys_NoPlayerDataDir();
// Whether a program with data/ beside it keeps its scores there (a tree
// unpacked or built by the player), or reads that data as an installed
// game's and keeps the scores in the player's directory.
bool FileSys_ScoresBesideProgram();
// The installed game's tree, for a program in programDir (ending in '/').
std::string FileSys_InstalledRoot(const std::string& programDir);
// A fresh directory of its own, named after `prefix`, in the system's
// temporary directory, ending in '/'; empty on failure.
std::string FileSys_MakeScratchDir(const char* prefix);
void FileSys_RemoveDirectory(const std::string& dir);

// The C library's stream on a file (fopen's modes).
FILE* FileSys_Open(const std::string& path, const char* mode);
// A stream's position, at any offset the system's files can have.
bool FileSys_Seek(FILE* fp, int64_t offset);
int64_t FileSys_Tell(FILE* fp);
// Renames from over to in one step.
int FileSys_RenameOver(const std::string& from, const std::string& to);
int FileSys_Remove(const std::string& path);

// Opens a regular file for binary reading without ever blocking: anything
// but a regular file is FILE_NOT_FOUND before a byte is read, a file of more
// than maxBytes (no limit when negative) FILE_TOO_LARGE.
FileOpen FileSys_OpenRead(const std::string& path, int64_t maxBytes, FILE** fp);

// The atomic replace's steps (FileReplace.cpp puts them in order).
using FileHandle = intptr_t;
constexpr FileHandle kNoFileHandle = -1;
// What lies at the target, looked at and never opened or followed.
struct ReplaceTarget {
    bool exists = false;
    const char* refusal = nullptr;  // why it must not be replaced, or null
    int error = 0;                  // why it could not be looked at
    uint32_t mode = 0;              // its permissions, for the new file
};
ReplaceTarget FileSys_LookAtTarget(const std::string& path);
// Six bytes no other run is likely to pick (for a temporary file's name).
void FileSys_UniqueBytes(uint8_t* bytes, size_t count);
// Creates path exclusively (never through a link, never over what lies
// there): kNoFileHandle and *error (EEXIST when something is there).
FileHandle FileSys_CreateNew(const std::string& path, int* error);
// Writes up to `bytes`; the count written, or -1 with *error. Retries an
// interrupted call.
int64_t FileSys_Write(FileHandle file, const void* data, size_t bytes, int* error);
// Gives the new file the old one's permissions (when it replaces one), and
// flushes it to the disk.
int FileSys_SetModeAndSync(FileHandle file, bool setMode, uint32_t mode);
int FileSys_Close(FileHandle file);
// 0 when dir is a directory a new file can be made in, else why not
// (ENOTDIR when it is something else).
int FileSys_CheckWritableDirectory(const std::string& dir);
// Flushes the directory entry of a rename; 0 where there is nothing to flush.
int FileSys_SyncDirectory(const std::string& dir);

// What lies at a native path, for a message: "No such file or directory",
// "it is a directory", "it is a FIFO", ... or its size.
std::string FileSys_Describe(const std::string& path);
// What changes when a file is replaced or written (its identity, size and
// time), as one number; 0 when there is no file. Allocates nothing.
uint64_t FileSys_Stamp(const std::string& path);

// A scratch directory's owner lock (FileSys_MakeScratchDir's directory),
// held for as long as the run lives: a directory whose lock another run can
// take belongs to a run that is gone. kNoFileHandle when it cannot be had.
FileHandle FileSys_OwnScratch(const std::string& dir);
// Removes what a scratch directory holds (the table, its lock, a killed
// save's temporary file, the owner lock), the directory, then lets the lock go.
void FileSys_DropScratch(FileHandle owner, const std::string& dir);
