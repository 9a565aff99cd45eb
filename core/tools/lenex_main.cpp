// lenex: reads, checks and writes LENEX files through the core, as the editors do.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/json.hpp"
#include "lenex/reader.hpp"
#include "lenex/writer.hpp"

namespace {

constexpr const char* kUsage =
    "Использование:\n"
    "  lenex read [--mode entries|results|auto] FILE\n"
    "      читает FILE (.lxf, .lef, .xml) со всеми проверками и печатает соревнование в JSON\n"
    "      (без исходного документа); режим по умолчанию auto\n"
    "  lenex check [--mode entries|results|auto] FILE\n"
    "      читает FILE так же и печатает одну строку: сессии, дистанции, клубы, спортсмены,\n"
    "      заявки, результаты\n"
    "  lenex write [--source FILE] MEET.json -o OUT\n"
    "      записывает соревнование из MEET.json; с --source исходным документом служит\n"
    "      документ FILE; OUT на .lxf даёт архив с entries.lef, на .lef или .xml — документ\n"
    "  lenex --help\n"
    "Ошибка печатается одной фразой в стандартный поток ошибок (код 1); неверные аргументы\n"
    "дают код 2.\n";

struct UsageError {
    std::string message;
};

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A regular file of at most `limit` bytes; anything else (a device, a FIFO) is refused unread.
std::string readRegularFile(const std::filesystem::path& path, std::uint64_t limit) {
    const std::string name = path.filename().string();
    const std::string failure = "Не удалось прочитать файл «" + name + "».";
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
        if (n <= 0) ok = n == 0;
        if (n == 0) break;
    }
    ::close(fd);
    if (!ok) throw lenex::LenexError(failure);
    if (bytes.size() > limit) throw lenex::LenexError("Файл «" + name + "» слишком большой (максимум 50 МБ).");
    return bytes;
}

// Temporary files of writeWholeFile: short, so that any target name leaves room for them.
constexpr std::string_view kTempPrefix = ".lenex-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempRandom = 6;

bool isTempName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempRandom + kTempSuffix.size() || !name.starts_with(kTempPrefix) ||
        !name.ends_with(kTempSuffix))
        return false;
    for (char c : name.substr(kTempPrefix.size(), kTempRandom))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Removes the temporary files of writes that were killed: a write holds a lock on its file as
// long as it runs, so a file nobody holds is a leftover.
void removeLeftovers(const std::filesystem::path& dir) {
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    int dirFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTempName(entry->d_name)) continue;
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat held {}, named {};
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
        temp = (dir / (std::string(kTempPrefix) + std::string(kTempRandom, 'X') + std::string(kTempSuffix))).string();
        int fd = ::mkstemps(temp.data(), static_cast<int>(kTempSuffix.size()));
        if (fd < 0) return -1;
        struct stat st {};
        // Between mkstemps and flock another write may take it for a leftover and remove it.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    return -1;
}

// Writes `bytes` under a temporary name beside `path`, then renames it, so that a failure
// never leaves a partial file. A file that is replaced keeps its permissions.
void writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    const std::string failure = "Не удалось записать файл «" + path.filename().string() + "».";
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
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
        mode = existing.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = done == bytes.size() && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    ::close(fd);  // the lock goes last, once the name is gone
    if (!ok) throw lenex::LenexError(failure);
}

std::string summary(const lenex::Meet& meet) {
    std::size_t athletes = 0, entries = 0, swims = 0;
    for (const lenex::Club& club : meet.clubs) {
        athletes += club.athletes.size();
        for (const lenex::Athlete& a : club.athletes) {
            entries += a.entries.size();
            if (a.swims) swims += a.swims->size();
        }
    }
    return "сессий: " + std::to_string(meet.sessions.size()) + ", дистанций: " + std::to_string(meet.events.size()) +
           ", клубов: " + std::to_string(meet.clubs.size()) + ", спортсменов: " + std::to_string(athletes) +
           ", заявок: " + std::to_string(entries) + ", результатов: " + std::to_string(swims);
}

int readCommand(const std::vector<std::string>& args, bool check) {
    lenex::ReadMode mode = lenex::ReadMode::Auto;
    std::optional<std::string> file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mode") {
            if (++i == args.size()) throw UsageError{"--mode: нужен режим"};
            try {
                mode = lenex::readModeFromName(args[i]);
            } catch (const lenex::LenexError& e) {
                throw UsageError{e.what()};
            }
        } else if (!file && !args[i].starts_with("--")) {
            file = args[i];
        } else {
            throw UsageError{"лишний аргумент: " + args[i]};
        }
    }
    if (!file) throw UsageError{"не указан файл"};
    lenex::Meet meet = lenex::openLenexFile(std::filesystem::path(*file), mode);
    std::cout << (check ? summary(meet) : lenex::meetToJsonText(meet)) << '\n';
    return 0;
}

int writeCommand(const std::vector<std::string>& args) {
    std::optional<std::string> source, meetFile, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--source" || args[i] == "-o") {
            if (i + 1 == args.size()) throw UsageError{args[i] + ": нужен файл"};
            (args[i] == "-o" ? out : source) = args[i + 1];
            ++i;
        } else if (!meetFile && !args[i].starts_with("-")) {
            meetFile = args[i];
        } else {
            throw UsageError{"лишний аргумент: " + args[i]};
        }
    }
    if (!meetFile || !out) throw UsageError{"нужны MEET.json и -o OUT"};
    std::string outName = lowerAscii(std::filesystem::path(*out).filename().string());
    bool archive = outName.ends_with(".lxf");
    if (!archive && !outName.ends_with(".lef") && !outName.ends_with(".xml"))
        throw UsageError{"OUT должен оканчиваться на .lxf, .lef или .xml"};

    std::optional<std::string> sourceXml;
    if (source) sourceXml = lenex::loadLenexText(std::filesystem::path(*source));
    lenex::Meet meet =
        lenex::meetFromJsonText(readRegularFile(*meetFile, lenex::kMaxDocumentBytes), std::move(sourceXml));
    writeWholeFile(*out, archive ? lenex::buildLxfArchive(meet, "entries.lef") : lenex::writeLenex(meet));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty()) throw UsageError{"не указана команда"};
        std::string command = args.front();
        args.erase(args.begin());
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << kUsage;
            return 0;
        }
        if (command == "read") return readCommand(args, false);
        if (command == "check") return readCommand(args, true);
        if (command == "write") return writeCommand(args);
        throw UsageError{"неизвестная команда: " + command};
    } catch (const UsageError& e) {
        std::cerr << "lenex: " << e.message << "\n\n" << kUsage;
        return 2;
    } catch (const lenex::LenexError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "Недостаточно памяти.\n";
        return 1;
    } catch (const std::exception&) {
        // The library's own text is English: the user gets a sentence of ours.
        std::cerr << "Внутренняя ошибка программы lenex.\n";
        return 1;
    }
}
