#pragma once
// Test helpers for the intake: files of core/testdata and small edits of their bytes.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lenex::testing_intake {

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string testData(std::string_view relative) {
    return readBytes(std::string(LENEX_TESTDATA) + "/" + std::string(relative));
}

// `text` with its first `from` replaced by `to`; the test fails loudly when `from` is missing.
inline std::string replaced(std::string text, std::string_view from, std::string_view to) {
    auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("missing: " + std::string(from));
    return text.replace(at, from.size(), to);
}

}  // namespace lenex::testing_intake
