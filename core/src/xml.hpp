#pragma once
// Lookup rules shared by the reader, the writer and the age reckoning: elements by local
// name compared in upper case, attributes by exact name.
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace lenex::xml {

// Local name of an element, without its namespace prefix.
inline std::string_view localName(pugi::xml_node node) {
    std::string_view name = node.name();
    auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// `upper` is given in upper case already. One pass over the name: this runs for every
// element the reader visits.
inline bool hasLocalName(pugi::xml_node node, std::string_view upper) {
    const char* local = node.name();
    const char* end = local;
    for (; *end; ++end)
        if (*end == ':') local = end + 1;
    if (static_cast<size_t>(end - local) != upper.size()) return false;
    for (size_t i = 0; i < upper.size(); ++i) {
        char c = local[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return node.type() == pugi::node_element;
}

// The first child element named `upper`.
inline pugi::xml_node child(pugi::xml_node parent, std::string_view upper) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (hasLocalName(n, upper)) return n;
    return {};
}

// Calls `fn` for every child element named `upper`, in document order.
template <class Fn>
void forEachChild(pugi::xml_node parent, std::string_view upper, Fn&& fn) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (hasLocalName(n, upper)) fn(n);
}

// Whether an element named `upper` exists at any depth below `parent`.
inline bool hasDescendant(pugi::xml_node parent, std::string_view upper) {
    for (pugi::xml_node n = parent.first_child(); n;) {
        if (hasLocalName(n, upper)) return true;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != parent && !n.next_sibling()) n = n.parent();
        if (!n || n == parent) break;
        n = n.next_sibling();
    }
    return false;
}

}  // namespace lenex::xml
