// The content security policy sent with every answer of the embedded file set.
#pragma once
#include <string>
#include <string_view>

#include "host/config.hpp"

namespace kvilta {

// The policy as a header value; `script_sources` (hashes of inline and injected scripts)
// are appended to script-src.
std::string render_policy(const Policy& policy, std::string_view script_sources = {});

}  // namespace kvilta
