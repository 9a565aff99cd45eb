#pragma once
#include <string>
#include <string_view>

#include "lenex/model.hpp"

namespace lenex {

// Contact address written into the CONSTRUCTOR of a fresh document.
inline constexpr std::string_view kConstructorContactEmail = "support@kvilta.ru";

std::string writeLenex(const Meet& meet);

// A ZIP archive holding writeLenex(meet) under `innerName`.
std::string buildLxfArchive(const Meet& meet, std::string_view innerName = "entries.lef");

}  // namespace lenex
