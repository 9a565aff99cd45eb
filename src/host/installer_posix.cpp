/*
 * Writes an update package to a private temporary file, makes it executable and starts it as the
 * installer in a session of its own. On success the process ends inside install_update(), so a
 * returned string always means failure. The manifest key is chosen at compile time by processor.
 */
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "host/installer.hpp"

extern char** environ;

namespace kvilta::platform {

std::vector<std::string> update_platforms() {
#if defined(__aarch64__)
    return {"linux-aarch64"};
#else
    return {"linux-x86_64"};
#endif
}

std::string install_update(std::string_view package, const std::vector<std::string>& arguments) {
    std::error_code error;
    std::string path = (std::filesystem::temp_directory_path(error) / "kvilta-update-XXXXXX").string();
    // On failure the folder part is empty and the path would be relative, so /tmp is named
    // outright.
    if (error) path = "/tmp/kvilta-update-XXXXXX";
    // Replaces the X's inside path itself, so from here on path holds the real name.
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return "не удалось создать временный файл (" + std::string(std::strerror(errno)) + ")";
    for (std::size_t done = 0; done < package.size();) {
        const ssize_t n = write(fd, package.data() + done, package.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, as close and unlink may change errno.
            const std::string reason = std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            return "не удалось записать пакет (" + reason + ")";
        }
        done += static_cast<std::size_t>(n);
    }
    if (fchmod(fd, 0700) != 0 || close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(path.c_str());
        return "не удалось записать пакет (" + reason + ")";
    }

    std::vector<std::string> words{path, "--quiet", "--update", "--"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, which must not change until the spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // The error is the return value, not errno.
    const int failed = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        unlink(path.c_str());
        return "не удалось запустить установщик (" + std::string(std::strerror(failed)) + ")";
    }
    // The installer replaces this program: end at once, as the window is already gone.
    std::cout.flush();
    // _Exit flushes no streams and runs no destructors, so buffered output is written out by hand
    // first.
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace kvilta::platform
#endif
