#pragma once
// What every bad-data and soak run must show, whatever its data.
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>

namespace baddata {

// A sanitizer report in the child's standard error (the sanitizer build).
inline bool HasSanitizerReport(const std::string& err) {
    return err.find("ERROR: AddressSanitizer") != std::string::npos ||
           err.find("ERROR: LeakSanitizer") != std::string::npos ||
           err.find("runtime error:") != std::string::npos;
}

// Five lines of name TAB score, LF-terminated, each score 0..9,999,999 in
// decimal: what the game writes. Returns "" when valid, else what is wrong.
inline std::string TableProblem(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        ++rows;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos)
            return "row " + std::to_string(rows) + " has not exactly one TAB";
        const std::string score = line.substr(tab + 1);
        if (score.empty() || score.size() > 7) return "row " + std::to_string(rows) + " score '" + score + "'";
        for (char c : score)
            if (!std::isdigit(static_cast<unsigned char>(c))) return "row " + std::to_string(rows) + " score '" + score + "'";
    }
    if (rows != 5) return std::to_string(rows) + " rows";
    if (text.empty() || text.back() != '\n') return "no line end after the last row";
    return "";
}

}  // namespace baddata
