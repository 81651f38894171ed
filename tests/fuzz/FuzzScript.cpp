// A script or a recording, the one file a player hands to another: parsed
// whole. Whatever it held, a script that is taken gives events in pass
// order within their limits, and its high-score table written back as
// header lines and as a table file reads as the same rows again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/Script.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckEvents(const std::vector<ScriptEvent>& events) {
    int32_t last = 0;
    for (const ScriptEvent& e : events) {
        Check(e.pass >= last && e.pass <= SCRIPT_MAX_PASS);
        Check(e.line > 0);
        Check(std::memchr(e.name, '\0', sizeof e.name) != nullptr);
        last = e.pass;
    }
}

void CheckTable(const ScriptHeader& header) {
    std::string lines;
    for (int row = 0; row < SCRIPT_TABLE_ROWS; ++row) {
        const ScriptTableRow& r = header.table[row];
        Check(r.score >= 0 && r.score <= SCRIPT_TABLE_MAX_SCORE);
        lines += Script_TableLine(row + 1, r.name, r.score);
    }
    std::vector<ScriptEvent> events;
    ScriptHeader again;
    char error[256];
    Check(Script_Parse(lines.data(), lines.size(), &events, error, sizeof error, &again));
    Check(again.hasTable && events.empty());
    for (int row = 0; row < SCRIPT_TABLE_ROWS; ++row) {
        Check(again.table[row].name == header.table[row].name);
        Check(again.table[row].score == header.table[row].score);
    }
    // Each line of the table file fits the game's line.
    const std::string file = Script_TableFile(header);
    size_t start = 0;
    for (size_t nl; (nl = file.find('\n', start)) != std::string::npos; start = nl + 1)
        Check(nl - start <= SCRIPT_TABLE_LINE_MAX);
    Check(start == file.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptEvent> events;
    ScriptHeader header;
    char error[256];
    const char* text = reinterpret_cast<const char*>(data);
    if (!Script_Parse(text, size, &events, error, sizeof error, &header)) {
        // A refusal names its line, within the buffer.
        Check(std::memchr(error, '\0', sizeof error) != nullptr);
        Check(std::strncmp(error, "line ", 5) == 0);
        return 0;
    }
    CheckEvents(events);
    if (header.hasTable) CheckTable(header);
    return 0;
}
