/*
 * Runs the headless game as a child process in a scratch directory and turns the files it leaves
 * into values a test can check. Scenario sets up the directory; Run writes the script, starts the
 * driver through the shell, and passes each trace line through JsonParser into a TraceLine.
 * ReadShot works apart from a run, on a path, so a shot has to be read before its Scenario is
 * destroyed and takes the directory with it.
 */
#include "support/DriverRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

bool TraceLine::HasSound(int index, const char* what) const {
    for (const auto& s : sounds)
        if (s.first == index && s.second == what) return true;
    return false;
}

namespace {
// A file that cannot be opened gives an empty string, so a run without a trace file yields an
// empty trace and a missing shot fails the signature check.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A small JSON reader for the trace: objects, arrays, integers, null, strings.
struct Json {
    enum Kind { NUL, NUM, STR, ARR, OBJ } kind = NUL;
    long long num = 0;
    std::string str;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;
    // The first of duplicate keys wins. An absent key gives null, which AsInt and Ints accept.
    const Json* Get(const char* key) const {
        for (const auto& f : fields)
            if (f.first == key) return &f.second;
        return nullptr;
    }
};

// Recursive descent with i at the next unread character. The text is held by reference and must
// outlive the parser.
struct JsonParser {
    const std::string& s;
    size_t i = 0;
    void Skip() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    }
    bool Eat(char c) {
        Skip();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Reads one value at i into v, which must be fresh because members and characters are
    // appended. After false, v may be partly filled.
    bool Value(Json& v) {
        Skip();
        if (i >= s.size()) return false;
        const char c = s[i];
        if (c == '{') {
            ++i;
            v.kind = Json::OBJ;
            // The loop below demands at least one member, so the empty object is taken here; for
            // the same reason a trailing comma fails.
            if (Eat('}')) return true;
            do {
                Json key;
                if (!Value(key) || key.kind != Json::STR || !Eat(':')) return false;
                Json val;
                if (!Value(val)) return false;
                v.fields.emplace_back(key.str, val);
            } while (Eat(','));
            return Eat('}');
        }
        if (c == '[') {
            ++i;
            v.kind = Json::ARR;
            if (Eat(']')) return true;
            do {
                Json item;
                if (!Value(item)) return false;
                v.items.push_back(item);
            } while (Eat(','));
            return Eat(']');
        }
        if (c == '"') {
            ++i;
            v.kind = Json::STR;
            while (i < s.size() && s[i] != '"') v.str += s[i++];
            // The test uses i before the increment: at a closing quote it is inside the text,
            // while an unterminated string has reached the end and fails.
            return i++ < s.size();
        }
        if (s.compare(i, 4, "null") == 0) {
            i += 4;
            v.kind = Json::NUL;
            return true;
        }
        size_t end = i;
        if (end < s.size() && s[end] == '-') ++end;
        while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
        if (end == i) return false;
        v.kind = Json::NUM;
        v.num = std::stoll(s.substr(i, end - i));
        i = end;
        return true;
    }
};

// The marker -999999 keeps a missing or non-numeric field distinct from a real 0.
int AsInt(const Json* v) { return v && v->kind == Json::NUM ? static_cast<int>(v->num) : -999999; }

template <size_t N>
void Ints(const Json* v, std::array<int, N>& out) {
    // Filling first marks the places a short array leaves: [3,4] read into four places gives 3, 4,
    // -999999, -999999. Surplus items are ignored.
    out.fill(-999999);
    if (!v || v->kind != Json::ARR) return;
    for (size_t k = 0; k < N && k < v->items.size(); ++k) out[k] = AsInt(&v->items[k]);
}
}  // namespace

// Absent fields do not fail the parse. Sounds are appended, so out should be a fresh TraceLine.
bool ParseTraceLine(const std::string& text, TraceLine& out) {
    Json root;
    JsonParser p{text};
    if (!p.Value(root) || root.kind != Json::OBJ) return false;
    out.pass = AsInt(root.Get("pass"));
    out.frame = AsInt(root.Get("frame"));
    out.state = AsInt(root.Get("state"));
    out.level = AsInt(root.Get("level"));
    out.levelIndex = AsInt(root.Get("levelIndex"));
    out.score = AsInt(root.Get("score"));
    out.lives = AsInt(root.Get("lives"));
    out.pillsLeft = AsInt(root.Get("pillsLeft"));
    out.bonus = AsInt(root.Get("bonus"));
    Ints(root.Get("player"), out.player);
    Ints(root.Get("mouse"), out.mouse);
    if (const Json* g = root.Get("ghosts"); g && g->kind == Json::ARR)
        for (size_t k = 0; k < 4 && k < g->items.size(); ++k) Ints(&g->items[k], out.ghosts[k]);
    if (const Json* s = root.Get("sounds"); s && s->kind == Json::ARR)
        for (const Json& e : s->items)
            if (e.kind == Json::ARR && e.items.size() == 2) out.sounds.emplace_back(AsInt(&e.items[0]), e.items[1].str);
    return true;
}

bool Scenario::HaveData() { return fs::exists(fs::path(VX_RUN_DIR) / "data" / "level.dat"); }

Scenario::Scenario() {
    char tmpl[] = "/tmp/vornix-scenario-XXXXXX";
    // mkdtemp replaces the X's in place, so the template must be a writable array.
    const char* made = mkdtemp(tmpl);
    m_dir = made ? made : "/tmp/vornix-scenario";
    if (HaveData()) fs::copy(fs::path(VX_RUN_DIR) / "data", fs::path(m_dir) / "data", fs::copy_options::recursive);
    fs::create_directories(fs::path(m_dir) / "shots");
}

Scenario::~Scenario() {
    std::error_code ec;
    // The error_code form reports a failure instead of throwing, since an exception leaving a
    // destructor would end the program.
    fs::remove_all(m_dir, ec);
}

void Scenario::WriteData(const char* name, const std::string& bytes) const {
    std::ofstream out(DataPath(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

void Scenario::RemoveData(const char* name) const {
    std::error_code ec;
    fs::remove(DataPath(name), ec);
}

std::string Scenario::ReadData(const char* name) const { return ReadFile(DataPath(name)); }

RunResult Scenario::Run(const std::string& script, const std::string& extraArgs) const {
    RunResult r;
    r.dir = m_dir;
    {
        // The inner scope closes the file, so the script is flushed to disk before the driver
        // starts.
        std::ofstream out(m_dir + "/script.txt");
        out << script;
    }
    // The cd happens in the shell's own process, leaving the test's working directory alone. The
    // extra arguments go in unquoted, so the shell splits them into words.
    const std::string cmd = "cd '" + m_dir + "' && '" + VX_BINARY_DIR + "/vornix-headless' --script script.txt" +
                            " --trace trace.jsonl --shots shots " + extraArgs + " 2> stderr.txt";
    const int status = std::system(cmd.c_str());
    // system returns a wait status, not an exit code. Death by a signal becomes 128 plus its
    // number, as shells report it: signal 11 gives 139.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    r.err = ReadFile(m_dir + "/stderr.txt");
    std::istringstream lines(ReadFile(m_dir + "/trace.jsonl"));
    std::string line;
    while (std::getline(lines, line)) {
        TraceLine t;
        // Lines that do not parse are dropped, so an index into trace need not match the line
        // number in the file.
        if (ParseTraceLine(line, t)) r.trace.push_back(t);
    }
    return r;
}

namespace {
// Going through uint8_t keeps bytes from 0x80 up from sign-extending where char is signed. The
// caller must ensure that four bytes exist at the offset.
uint32_t Be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
           uint32_t(uint8_t(s[at + 3]));
}
}  // namespace

// Each early return leaves ok false, though width, height and rgb may already be set, so check ok
// first.
Shot ReadShot(const std::string& path) {
    Shot shot;
    const std::string png = ReadFile(path);
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return shot;
    std::string zdata;
    // A chunk is length, type, body and a CRC that is skipped here, 12 bytes around the body: a
    // 13-byte IHDR at 8 puts the next chunk at 33.
    for (size_t at = 8; at + 8 <= png.size();) {
        const uint32_t len = Be32(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (at + 12 + len > png.size()) return shot;
        const std::string body = png.substr(at + 8, len);
        if (type == "IHDR") {
            shot.width = static_cast<int>(Be32(body, 0));
            shot.height = static_cast<int>(Be32(body, 4));
        } else if (type == "PLTE") {
            shot.rgb.assign(body.begin(), body.end());
        } else if (type == "IDAT") {
            // The compressed stream may be split over several IDAT chunks at any byte, so it is
            // joined before the blocks are walked.
            zdata += body;
        }
        at += 12 + len;
    }
    // Stored deflate blocks only: 2-byte zlib header, then blocks of
    // [final bit, LEN, NLEN, bytes].
    std::string raw;
    for (size_t at = 2; at + 5 <= zdata.size();) {
        const bool last = zdata[at] & 1;
        // LEN is little-endian, unlike the PNG lengths: bytes 00 04 mean 1024.
        const size_t len = uint8_t(zdata[at + 1]) | (size_t(uint8_t(zdata[at + 2])) << 8);
        raw += zdata.substr(at + 5, len);
        at += 5 + len;
        if (last) break;
    }
    // Each row starts with a filter byte, which is skipped and not applied. A 4 x 2 shot therefore
    // needs 10 bytes, and its pixel (1, 1) is byte 7.
    if (shot.width <= 0 || raw.size() < size_t(shot.width + 1) * shot.height) return shot;
    shot.index.resize(size_t(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.index[size_t(y) * shot.width + x] = uint8_t(raw[size_t(y) * (shot.width + 1) + 1 + x]);
    shot.ok = true;
    return shot;
}
