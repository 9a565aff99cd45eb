/*
 * Joins the directives in their configured order; the separator goes in front of each later one,
 * so an empty policy gives an empty string.
 */
#include "host/policy.hpp"

namespace kvilta {

std::string render_policy(const Policy& policy, std::string_view script_sources) {
    std::string out;
    for (const Directive& d : policy) {
        if (!out.empty()) out += "; ";
        out.append(d.name).append(" ").append(d.sources);
        if (d.name == "script-src" && !script_sources.empty()) out.append(" ").append(script_sources);
    }
    return out;
}

}  // namespace kvilta
