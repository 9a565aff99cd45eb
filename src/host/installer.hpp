// The platform's part of installing an update: which manifest entries fit this program,
// and starting a verified package as its installer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kvilta::platform {

// This platform's keys in a release manifest's `platforms`, the preferred first.
std::vector<std::string> update_platforms();

// Writes the package to a temporary file, starts it as the installer in quiet mode with
// `arguments` (the program's own, after its path) passed on, and ends the program.
// Returns only when that fails, with a Russian description.
//   Windows: an MSI package (by its compound-file signature) runs as
//     msiexec /i PACKAGE /quiet /norestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="ARGS",
//   anything else as a setup program: PACKAGE /S /UPDATE /ARGS ARGS...
//   Elsewhere: PACKAGE --quiet --update -- ARGS...
std::string install_update(std::string_view package, const std::vector<std::string>& arguments);

}  // namespace kvilta::platform
