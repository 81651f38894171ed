/*
 * Runs a game process in a scratch directory, reports how it ended, and records directory trees as
 * text for comparison. A RunDir copies the data, Start forks and execs the binary there, and Wait
 * polls the child, kills it past the deadline and gathers status, usage and error text; Run does
 * both in a row. When the test is root, the tree is handed to kNobody and the child switches to
 * the same user, so the two must agree. The error file lives from Start until Wait has read and
 * deleted it.
 */
#include "files/GameRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace files {

namespace {
constexpr uint32_t kNobody = 65534;

std::string Binary() { return std::string(VX_BINARY_DIR) + "/vornix-headless"; }

// Whether a user other than the file's owner may run it: r-x on the file and
// x on every directory above it.
bool OthersCanRun(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IROTH | S_IXOTH)) != (S_IROTH | S_IXOTH)) return false;
    // For /a/b/c this checks /a/b, then /a, and stops at the leading slash, so the root directory
    // itself is not tested.
    for (size_t at = path.rfind('/'); at != std::string::npos && at > 0; at = path.rfind('/', at - 1))
        if (stat(path.substr(0, at).c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    return true;
}

// The program the game's user can run: the build's own, or, where the build
// lies under a directory closed to others (a root home), a copy in /tmp,
// made once per test process and removed at its end.
const std::string& RunnableBinary() {
    static const std::string path = [] {
        const std::string built = Binary();
        if (geteuid() != 0 || OthersCanRun(built)) return built;
        // Static because the exit handler below captures nothing and needs the name long after
        // this lambda has returned.
        static char dir[] = "/tmp/vx-files-bin-XXXXXX";
        if (!mkdtemp(dir)) return built;
        // mkdtemp creates the directory with mode 0700, which would keep the other user out.
        chmod(dir, 0755);
        const std::string copy = std::string(dir) + "/vornix-headless";
        std::error_code ec;
        fs::copy_file(built, copy, ec);
        chmod(copy.c_str(), 0755);
        std::atexit([] {
            std::error_code e;
            fs::remove_all(dir, e);
        });
        return copy;
    }();
    return path;
}

// Works on links themselves: lchown leaves a link's target alone, and lstat keeps the walk from
// following one out of the tree.
void ChownTree(const std::string& path, uint32_t uid) {
    if (lchown(path.c_str(), uid, uid) != 0) return;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    for (const auto& e : fs::directory_iterator(path)) ChownTree(e.path().string(), uid);
}

// Removes a tree even where the test made directories read-only.
void RemoveTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        std::error_code ec;
        std::vector<std::string> children;
        // The names are collected first so that nothing is deleted from a directory still being
        // iterated.
        for (const auto& e : fs::directory_iterator(path, ec)) children.push_back(e.path().string());
        for (const std::string& c : children) RemoveTree(c);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// Splits at whitespace and knows no quoting, so one argument cannot contain a space: "--passes 5"
// gives two words.
std::vector<std::string> Split(const std::string& args) {
    std::vector<std::string> out;
    std::istringstream in(args);
    std::string word;
    while (in >> word) out.push_back(word);
    return out;
}
}  // namespace

bool RunsAsOtherUser() { return geteuid() == 0; }
uint32_t GameUid() { return RunsAsOtherUser() ? kNobody : geteuid(); }

bool HaveGame() {
    return fs::exists(Binary()) && fs::exists(fs::path(VX_RUN_DIR) / "data" / "level.dat");
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

RunDir::RunDir() {
    char tmpl[] = "/tmp/vx-files-XXXXXX";
    const char* made = mkdtemp(tmpl);
    m_path = made ? made : "/tmp/vx-files";
    fs::copy(fs::path(VX_RUN_DIR) / "data", Data(), fs::copy_options::recursive);
    fs::create_directory(Outside());
    chmod(m_path.c_str(), 0755);
    // Comes last so that the copied data and outside/ change owner too.
    if (RunsAsOtherUser()) ChownTree(m_path, kNobody);
}

RunDir::~RunDir() {
    // The mount has to go first, since rmdir cannot remove a mount point; MNT_DETACH works even
    // while something still uses it.
    if (m_mounted) umount2(Data().c_str(), MNT_DETACH);
    RemoveTree(m_path);
}

bool RunDir::MountFullData() {
    if (!RunsAsOtherUser()) return false;
    // Renaming the original aside lets a failed mount put it back untouched.
    const std::string copy = m_path + "/data.copy";
    if (rename(Data().c_str(), copy.c_str()) != 0) return false;
    mkdir(Data().c_str(), 0755);
    const std::string opts = "size=4m,mode=0755,uid=" + std::to_string(kNobody) + ",gid=" + std::to_string(kNobody);
    if (mount("tmpfs", Data().c_str(), "tmpfs", 0, opts.c_str()) != 0) {
        rmdir(Data().c_str());
        rename(copy.c_str(), Data().c_str());
        return false;
    }
    // Set before the copy, so the destructor unmounts even if the copy throws.
    m_mounted = true;
    fs::copy(copy, Data(), fs::copy_options::recursive);
    RemoveTree(copy);
    // Fill every remaining block.
    const std::string filler = Data("filler");
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    static const char block[4096] = {};
    while (fd >= 0 && write(fd, block, sizeof block) > 0) {
    }
    // Single bytes take up whatever room was too small for another whole block.
    while (fd >= 0 && write(fd, block, 1) > 0) {
    }
    if (fd >= 0) close(fd);
    // The copies and the filler were created by root, so they need their owner set again.
    ChownTree(Data(), kNobody);
    return true;
}

namespace {
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
}  // namespace

Running RunDir::Start(const RunOptions& options) const {
    Running run;
    char errName[] = "/tmp/vx-files-err-XXXXXX";
    const int errFd = mkstemp(errName);
    if (errFd >= 0) run.errName = errName;
    const std::vector<std::string> args = Split(options.args);
    // Resolved before the fork so that any copy and its exit handler belong to the parent; the
    // child leaves through exec or _exit, which run no such handlers.
    const std::string binary = RunnableBinary();
    run.startSeconds = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(m_path.c_str()) != 0) _exit(125);
        if (errFd >= 0) dup2(errFd, 2);
        if (options.addressLimit) {
            rlimit lim{options.addressLimit, options.addressLimit};
            setrlimit(RLIMIT_AS, &lim);
        }
        // The order matters: after setuid the process could no longer change its groups.
        if (RunsAsOtherUser() && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("vornix-headless"));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    if (errFd >= 0) close(errFd);
    run.pid = pid;
    return run;
}

// The deadline counts from startSeconds, taken just before the fork, not from this call. The child
// is polled every 2 ms, and wait4 returns 0 while it still runs.
RunOutcome Running::Wait(double timeoutSeconds) {
    RunOutcome out;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid || done < 0) break;
        if (Now() - startSeconds > timeoutSeconds) {
            out.timedOut = true;
            kill(pid, SIGKILL);
            // Blocks until the killed child is reaped, which also fills in its status and usage.
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    out.seconds = Now() - startSeconds;
    out.peakKb = usage.ru_maxrss;
    out.signaled = WIFSIGNALED(status);
    // An exit with 1 gives 1; a death by SIGKILL, signal 9, gives 128 + 9 = 137.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (out.signaled ? WTERMSIG(status) : 0);
    if (!errName.empty()) {
        out.err = ReadAll(errName);
        unlink(errName.c_str());
    }
    return out;
}

RunOutcome RunDir::Run(const RunOptions& options) const { return Start(options).Wait(options.timeoutSeconds); }

namespace {
// Recurses with rel growing from "" to "data" to "data/level.dat", so keys do not depend on the
// root and snapshots of different directories can be compared.
void SnapshotInto(const std::string& root, const std::string& rel, Tree& tree) {
    const std::string path = rel.empty() ? root : root + "/" + rel;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    char perm[8];
    std::snprintf(perm, sizeof perm, "%04o ", static_cast<unsigned>(st.st_mode & 07777));
    std::string& entry = tree[rel.empty() ? "." : rel];
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        // readlink adds no terminating zero, so the returned length bounds the string.
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        entry = "link -> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISREG(st.st_mode)) {
        entry = std::string("file ") + perm + ": " + ReadAll(path);
    } else if (S_ISFIFO(st.st_mode)) {
        // Only noted, not read: opening a FIFO without a writer would block.
        entry = std::string("fifo ") + perm;
    } else if (S_ISDIR(st.st_mode)) {
        entry = std::string("dir ") + perm;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(path, ec)) {
            const std::string name = e.path().filename().string();
            SnapshotInto(root, rel.empty() ? name : rel + "/" + name, tree);
        }
    } else {
        entry = "other";
    }
}
}  // namespace

Tree Snapshot(const std::string& dir) {
    Tree tree;
    SnapshotInto(dir, "", tree);
    return tree;
}

// The first pass finds entries gone or changed, the second those that are new; a new path is
// therefore reported only when no old one differs.
std::string TreeDiff(const Tree& before, const Tree& after) {
    auto shortText = [](const std::string& s) { return s.size() > 80 ? s.substr(0, 80) + "..." : s; };
    for (const auto& [path, what] : before) {
        const auto it = after.find(path);
        if (it == after.end()) return path + " is gone (was " + shortText(what) + ")";
        if (it->second != what) return path + " changed: " + shortText(what) + " => " + shortText(it->second);
    }
    for (const auto& [path, what] : after)
        if (!before.count(path)) return path + " appeared: " + shortText(what);
    return "";
}

}  // namespace files
