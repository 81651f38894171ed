/*
 * Makes a uniquely named directory on construction and deletes its whole tree on destruction, with
 * static helpers that read and write whole files by full path.
 */
#pragma once
// A fresh directory per test under the system temporary directory, removed
// with its files afterwards.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vx-platform-XXXXXX";
        // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated buffer.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) m_path = buf.data();
    }
    ~TempDir() { RemoveTree(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    static std::string Read(const std::string& path) {
        std::string out;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            std::fclose(f);
        }
        return out;
    }
    static void Write(const std::string& path, const std::string& bytes) {
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }

private:
    static void RemoveTree(const std::string& path) {
        // The path stays empty when mkdtemp failed, and then there is nothing to remove.
        if (path.empty()) return;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                // Following these two entries would recurse into the same directory or climb to
                // its parent.
                if (name == "." || name == "..") continue;
                const std::string child = path + "/" + name;
                // A symbolic link has its own type, so the link is unlinked and its target is not
                // entered.
                if (e->d_type == DT_DIR)
                    RemoveTree(child);
                else
                    unlink(child.c_str());
            }
            closedir(d);
        }
        // rmdir takes only an empty directory, so the children go first.
        rmdir(path.c_str());
    }
    std::string m_path;
};
