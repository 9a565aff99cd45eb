/*
 * Reads and writes whole files through the system's own calls, with one set of bodies for Windows
 * and one for POSIX. A read checks the path, then what was actually opened, and fills a growing
 * buffer until the end of the file or the limit. A write goes to a randomly named temporary in the
 * target's folder, is flushed and closed, and only then takes the target's name, so the target is
 * untouched until the content is complete. Failures travel as plain system error codes, which
 * message() turns into text with the help of lookup(). No state is kept between calls.
 */
#include "host/files.hpp"

#include "lenex/utf8_path.hpp"

#include <algorithm>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kvilta::files {
namespace {

constexpr std::size_t kChunk = 65536;

// A name for a new file beside `target`, short whatever the target's name.
std::filesystem::path temporary_beside(const std::filesystem::path& target, std::random_device& random) {
    // A bare name such as a.txt has an empty parent, so "." stands in. Staying in the target's own
    // folder keeps both names on one file system, which the final rename needs.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    // The name takes 8 + 8 + 4 = 20 characters and a NUL, so 32 is enough.
    char name[32];
    std::snprintf(name, sizeof name, ".kvilta-%08x.tmp", static_cast<unsigned>(random()));
    return folder / name;
}

// An empty result means that the code is not in the table, so no entry may have an empty text.
std::string lookup(int code, std::initializer_list<std::pair<int, std::string_view>> known) {
    for (const auto& [k, text] : known)
        if (k == code) return std::string(text);
    return {};
}

}  // namespace

std::filesystem::path from_utf8(std::string_view text) { return lenex::pathFromUtf8(text); }
std::string to_utf8(const std::filesystem::path& path) { return lenex::utf8FromPath(path); }

#ifdef _WIN32

Read read_regular(const std::filesystem::path& path, std::uint64_t limit) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A missing file and a directory both come out as NotRegular with code 0; only Failed carries
    // a system code.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return {Read::NotRegular, {}, 0};
    // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes. The high half
    // is widened before the shift, or it would be lost.
    const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    if (size > limit) return {Read::TooLarge, {}, 0};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {Read::Failed, {}, static_cast<int>(GetLastError())};
    // Every exit after the open goes through here, so the handle is closed once. The argument is
    // built before the call, so a GetLastError() in it is read before CloseHandle can change it.
    const auto done = [file](Read read) {
        CloseHandle(file);
        return read;
    };
    // The attributes were looked up by path; this asks about the handle that was really opened.
    if (GetFileType(file) != FILE_TYPE_DISK) return done({Read::NotRegular, {}, 0});
    // The spare chunk lets a file of unchanged size be read, and its end seen, without growing the
    // buffer: 10 bytes get a buffer of 65546.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + kChunk);
    std::size_t filled = 0;
    for (;;) {
        // The earlier check used the recorded size, and the file may have grown since. With a
        // limit of 100, 100 bytes pass and 101 give TooLarge.
        if (filled > limit) return done({Read::TooLarge, {}, 0});
        // A full buffer would make the next request zero bytes long, and its empty result would
        // pass for the end of the file.
        if (filled == bytes.size()) bytes.resize(filled + kChunk);
        DWORD got = 0;
        // DWORD has 32 bits, so the request is capped at 1 GiB before the cast; 4 GiB of room
        // would otherwise be cut to 0.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
        if (!ReadFile(file, bytes.data() + filled, want, &got, nullptr))
            return done({Read::Failed, {}, static_cast<int>(GetLastError())});
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    return done({Read::Bytes, std::move(bytes), 0});
}

int replace(const std::filesystem::path& target, std::string_view content, bool may_replace) {
    // Without may_replace the target is not looked at here: the move at the end finds out whether
    // a file is there, leaving no gap between look and move.
    const DWORD attributes = may_replace ? GetFileAttributesW(target.c_str()) : INVALID_FILE_ATTRIBUTES;
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (replacing && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) return ERROR_ACCESS_DENIED;
    std::random_device random;
    std::filesystem::path temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporary_beside(target, random);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name is worth another try, up to 101 in all. Any other error ends the call
        // at once, with no temporary to remove.
        if (file == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || attempt == 100))
            return static_cast<int>(GetLastError());
    }
    // Holds the first failure. Once it is set the later steps are skipped, except closing the
    // handle and deleting the temporary.
    DWORD code = 0;
    for (std::size_t written = 0; !code && written < content.size();) {
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(content.size() - written, 1u << 30));
        if (WriteFile(file, content.data() + written, want, &put, nullptr))
            written += put;
        else
            code = GetLastError();
    }
    // The content has to be on the disk before the target's name points to it.
    if (!code && !FlushFileBuffers(file)) code = GetLastError();
    // The handle was opened without sharing, so it must be closed before the file can be moved.
    if (!CloseHandle(file) && !code) code = GetLastError();
    // An existing file is replaced keeping its attributes and security; a new one is moved in.
    if (!code && replacing && !ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr))
        code = GetLastError();
    // Without replacing, the move fails on a file that is there, however recently it came.
    const DWORD move = MOVEFILE_WRITE_THROUGH | (may_replace ? MOVEFILE_REPLACE_EXISTING : 0);
    // A target that was absent at the look above but has appeared since is still replaced when
    // may_replace is set, through the move flag.
    if (!code && !replacing && !MoveFileExW(temporary.c_str(), target.c_str(), move)) code = GetLastError();
    // Both codes mean that the name is taken; callers need to compare with already_exists() only.
    if (code == ERROR_FILE_EXISTS) code = ERROR_ALREADY_EXISTS;
    if (code) DeleteFileW(temporary.c_str());
    return static_cast<int>(code);
}

std::string message(int code) {
    std::string text =
        lookup(code, {
                         {ERROR_FILE_NOT_FOUND, "Не удается найти указанный файл."},
                         {ERROR_PATH_NOT_FOUND, "Системе не удается найти указанный путь."},
                         {ERROR_ACCESS_DENIED, "Отказано в доступе."},
                         {ERROR_WRITE_PROTECT, "Носитель защищен от записи."},
                         {ERROR_SHARING_VIOLATION,
                          "Процесс не может получить доступ к файлу, так как этот файл занят "
                          "другим процессом."},
                         {ERROR_LOCK_VIOLATION,
                          "Процесс не может получить доступ к файлу, так как часть этого файла "
                          "заблокирована другим процессом."},
                         {ERROR_HANDLE_DISK_FULL, "Диск заполнен."},
                         {ERROR_DISK_FULL, "Недостаточно места на диске."},
                         {ERROR_FILENAME_EXCED_RANGE, "Имя файла или его расширение имеет слишком большую длину."},
                     });
    if (!text.empty()) return text;
    // Codes outside the table get the system's text, which can end in a line break; that is
    // trimmed so the text fits inside a sentence.
    text = std::system_category().message(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

int too_many_links() { return ERROR_CANT_RESOLVE_FILENAME; }

int already_exists() { return ERROR_ALREADY_EXISTS; }

#else

namespace {

// Renames `from` to `to` only where no file is, in one step: EEXIST when one is there. A file
// system without such a rename gets a hard link made and the old name removed, which fails the
// same way; one without either, a look before the rename.
int put_new(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These three say that the kernel or file system lacks this rename. Any other error, EEXIST
    // included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        // The content has its new name by now, so the result of removing the old one is not
        // reported.
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    struct stat st;
    // lstat does not follow links, so even a link that leads nowhere counts as a taken name.
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Read read_regular(const std::filesystem::path& path, std::uint64_t limit) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {Read::NotRegular, {}, 0};
    if (static_cast<std::uint64_t>(st.st_size) > limit) return {Read::TooLarge, {}, 0};
    // Opened without waiting, in case a FIFO took the file's place, and checked again as opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {Read::Failed, {}, errno};
    const auto done = [fd](Read read) {
        ::close(fd);
        return read;
    };
    // Refills st from the descriptor, so the type check and the buffer size below describe the
    // opened file, not what the path named before.
    if (::fstat(fd, &st) != 0) return done({Read::Failed, {}, errno});
    if (!S_ISREG(st.st_mode)) return done({Read::NotRegular, {}, 0});
    // The recorded size may be wrong (files under /proc): reading stops once past the limit.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + kChunk);
    std::size_t filled = 0;
    for (;;) {
        // Checked between reads, so a file recorded as 0 bytes that delivers 5000 against a limit
        // of 100 ends as TooLarge instead of being read to its end.
        if (filled > limit) return done({Read::TooLarge, {}, 0});
        if (filled == bytes.size()) bytes.resize(filled + kChunk);
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        // A signal interrupted the read before it delivered anything; nothing is lost by asking
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done({Read::Failed, {}, errno});
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return done({Read::Bytes, std::move(bytes), 0});
}

int replace(const std::filesystem::path& target, std::string_view content, bool may_replace) {
    struct stat st;
    // st is filled only when replacing is true, so each later use of it must stay behind that
    // flag.
    const bool replacing = may_replace && ::stat(target.c_str(), &st) == 0;
    if (replacing && S_ISDIR(st.st_mode)) return EISDIR;
    if (replacing && !S_ISREG(st.st_mode)) return EINVAL;  // a device or a FIFO is not replaced
    // A file the user may not change is not replaced either, though its folder would allow it.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;

    std::random_device random;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = temporary_beside(target, random);
        // O_EXCL refuses a name that exists, even as a link, so no other file is written to. The
        // umask narrows 0666, which gives a new target the usual rights.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) return errno;
    }
    int code = 0;
    // write may take only part of the data, so the loop goes on from what was accepted. Empty
    // content skips it and leaves an empty file.
    for (std::size_t written = 0; !code && written < content.size();) {
        const ssize_t put = ::write(fd, content.data() + written, content.size() - written);
        if (put >= 0)
            written += static_cast<std::size_t>(put);
        else if (errno != EINTR)
            code = errno;
    }
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644. It comes
    // after the writing, which can clear the set-user-ID bit, and before the flush, so the mode is
    // flushed too.
    if (!code && replacing && ::fchmod(fd, st.st_mode & 07777) != 0) code = errno;
    // Without this a crash after the rename could leave the target's name on incomplete content.
    if (!code && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && !code) code = errno;
    if (!code)
        code =
            may_replace ? (::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno) : put_new(temporary, target);
    if (code) {
        ::unlink(temporary.c_str());
        return code;
    }
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    // The file is already in place, so a folder that cannot be opened or flushed does not turn the
    // result into a failure.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);  // the rename itself reaches the disk
        ::close(dir);
    }
    return 0;
}

std::string message(int code) {
    // The system's own Russian wording of the failures a save or a read runs into.
    std::string text = lookup(code, {
                                        {EPERM, "Операция не позволена"},
                                        {ENOENT, "Нет такого файла или каталога"},
                                        {EIO, "Ошибка ввода/вывода"},
                                        {ENXIO, "Нет такого устройства или адреса"},
                                        {EACCES, "Отказано в доступе"},
                                        {EBUSY, "Устройство или ресурс занято"},
                                        {EEXIST, "Файл существует"},
                                        {ENOTDIR, "Это не каталог"},
                                        {EISDIR, "Это каталог"},
                                        {EINVAL, "Недопустимый аргумент"},
                                        {EMFILE, "Слишком много открытых файлов"},
                                        {ETXTBSY, "Текстовый файл занят"},
                                        {EFBIG, "Файл слишком велик"},
                                        {ENOSPC, "На устройстве не осталось свободного места"},
                                        {EROFS, "Файловая система доступна только для чтения"},
                                        {ENAMETOOLONG, "Слишком длинное имя файла"},
                                        {ELOOP, "Слишком много уровней символьных ссылок"},
                                        {EDQUOT, "Превышена дисковая квота"},
                                    });
    return text.empty() ? std::system_category().message(code) : text;
}

int too_many_links() { return ELOOP; }

int already_exists() { return EEXIST; }

#endif

}  // namespace kvilta::files
