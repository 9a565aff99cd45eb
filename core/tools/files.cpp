/*
 * Reads whole files up to a byte limit and replaces files by way of a temporary one, with separate
 * code for Windows and POSIX. A write first clears temporary files that no running write holds,
 * then fills its own in the target's folder, flushes it and renames it over the target. A running
 * write is recognised by its flock on POSIX and by its unshared handle on Windows. Failures are
 * thrown as LenexError with a Russian sentence that gives the file's name but not its folder.
 */
#include "files.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "lenex/error.hpp"
#include "lenex/utf8_path.hpp"

#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lenex::tool {

std::string nameOf(const std::filesystem::path& path) { return utf8FromPath(path.filename()); }

namespace {

// Temporary files of writeWholeFile: short, so that any target name leaves room for them.
constexpr std::string_view kTempPrefix = ".lenex-";
// A full temporary name has 7 + 6 + 4 = 17 characters.
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempRandom = 6;

// Files are deleted on the strength of this match, so it is exact: ".lenex-Ab12Cd.tmp" fits, while
// ".lenex-notours.tmp" is one character too long. Checking the length first also keeps prefix and
// suffix from overlapping.
bool isTempName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempRandom + kTempSuffix.size() || !name.starts_with(kTempPrefix) ||
        !name.ends_with(kTempSuffix))
        return false;
    for (char c : name.substr(kTempPrefix.size(), kTempRandom))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string failedRead(const std::filesystem::path& path) {
    return "Не удалось прочитать файл «" + nameOf(path) + "».";
}
std::string failedWrite(const std::filesystem::path& path) {
    return "Не удалось записать файл «" + nameOf(path) + "».";
}
std::string tooLarge(const std::filesystem::path& path) {
    return "Файл «" + nameOf(path) + "» слишком большой (максимум 50 МБ).";
}

// A bare file name has no parent, and "." then stands for the current folder. The temporary file
// must share the target's folder, since a rename cannot cross file systems.
std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

#ifndef _WIN32
// Removes the temporary files of writes that were killed: a write holds a lock on its file as
// long as it runs, so a file nobody holds is a leftover.
void removeLeftovers(const std::filesystem::path& dir) {
    DIR* listing = ::opendir(dir.c_str());
    // Cleaning is best effort: a folder that cannot be listed is left for createTemp to fail on.
    if (!listing) return;
    int dirFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTempName(entry->d_name)) continue;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a
        // FIFO.
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // `held` describes the opened file and `named` whatever bears the name now. Comparing
        // inode and device after taking the lock ensures that the name still means the locked file
        // before it is unlinked. LOCK_NB makes a running write's file fail the test instead of
        // waiting for it.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(listing);
}

// A new temporary file in `dir`, locked; its path is put in `temp`.
int createTemp(const std::filesystem::path& dir, std::string& temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The pattern is rebuilt on each attempt because mkstemps overwrites the X's in place.
        temp = (dir / (std::string(kTempPrefix) + std::string(kTempRandom, 'X') + std::string(kTempSuffix))).string();
        int fd = ::mkstemps(temp.data(), static_cast<int>(kTempSuffix.size()));
        // A failure to create ends at once; only a file that could not be locked or has lost its
        // name is tried again.
        if (fd < 0) return -1;
        struct stat st {};
        // Between mkstemps and flock another write may take it for a leftover and remove it.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    return -1;
}

#endif

}  // namespace

#ifdef _WIN32

std::string readRegularFile(const std::filesystem::path& path, std::uint64_t limit) {
    // Full sharing lets the file be read while other programs have it open for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw lenex::LenexError(failedRead(path));
    std::string bytes;
    // Devices and pipes are turned away before the first read.
    bool ok = GetFileType(file) == FILE_TYPE_DISK;
    // A file of exactly `limit` bytes gets one more read to find its end. A larger one stops the
    // loop after exceeding the limit by at most 1 MiB.
    while (ok && bytes.size() <= limit) {
        std::size_t at = bytes.size();
        bytes.resize(at + (1 << 20));
        DWORD got = 0;
        ok = ReadFile(file, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &got, nullptr);
        bytes.resize(at + got);
        if (got == 0) break;
    }
    CloseHandle(file);
    if (!ok) throw lenex::LenexError(failedRead(path));
    if (bytes.size() > limit) throw lenex::LenexError(tooLarge(path));
    return bytes;
}

// A running write keeps its temporary file open unshared, so only leftovers can be deleted.
void writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    const std::filesystem::path dir = folderOf(path);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        if (isTempName(nameOf(entry.path()))) DeleteFileW(entry.path().c_str());
    std::random_device random;
    // The index below uses the array's size less one, which leaves out the terminating zero and
    // gives 62 characters.
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::filesystem::path temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 8; ++attempt) {
        std::string name(kTempPrefix);
        for (std::size_t i = 0; i < kTempRandom; ++i) name += letters[random() % (sizeof letters - 1)];
        temp = dir / (name + std::string(kTempSuffix));
        // CREATE_NEW fails if the name exists, which leads to another attempt. Share mode 0 is
        // what stops another write's cleanup from deleting the file.
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) throw lenex::LenexError(failedWrite(path));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD put = 0;
        // WriteFile takes a 32-bit length, so a single call is capped at 1 GiB.
        if (!WriteFile(file, bytes.data() + done,
                       static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30)), &put, nullptr) ||
            put == 0)
            break;
        done += put;
    }
    bool ok = done == bytes.size() && FlushFileBuffers(file);
    // The unshared handle must be closed before the file can be renamed. CloseHandle comes first
    // in the expression so that it runs after a failure too.
    ok = CloseHandle(file) && ok;
    if (ok) ok = MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(temp.c_str());
    if (!ok) throw lenex::LenexError(failedWrite(path));
}

#else

std::string readRegularFile(const std::filesystem::path& path, std::uint64_t limit) {
    const std::string failure = failedRead(path);
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait; this way fstat gets to
    // refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw lenex::LenexError(failure);
    struct stat st {};
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ok && bytes.size() <= limit) {
        std::size_t at = bytes.size();
        bytes.resize(at + (1 << 20));
        ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
        bytes.resize(at + static_cast<std::size_t>(n > 0 ? n : 0));
        // Zero is the end of the file and keeps `ok`; a negative count is an error.
        if (n <= 0) ok = n == 0;
        if (n == 0) break;
    }
    ::close(fd);
    if (!ok) throw lenex::LenexError(failure);
    if (bytes.size() > limit) throw lenex::LenexError(tooLarge(path));
    return bytes;
}

void writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    const std::string failure = failedWrite(path);
    const std::filesystem::path dir = folderOf(path);
    removeLeftovers(dir);
    std::string temp;
    int fd = createTemp(dir, temp);
    if (fd < 0) throw lenex::LenexError(failure);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    mode_t mode = 0;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // Besides the rwx bits, 07777 keeps the set-user-ID, set-group-ID and sticky bits.
        mode = existing.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0644 instead of the 0600 that mkstemps gave it.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Data and mode are settled before the rename, so the target's name does not come to stand for
    // content that has not been flushed.
    bool ok = done == bytes.size() && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    ::close(fd);  // the lock goes last, once the name is gone
    if (!ok) throw lenex::LenexError(failure);
}

#endif

}  // namespace lenex::tool
