// lenex: reads, checks and writes LENEX files through the core, as the editors do.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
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

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad())
        throw lenex::LenexError("Не удалось прочитать файл «" + path.filename().string() + "».");
    return bytes.str();
}

// Writes `bytes` under a temporary name beside `path`, then renames it, so that a failure
// never leaves a partial file.
void writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    const std::string failure = "Не удалось записать файл «" + path.filename().string() + "».";
    std::string temp = path.string() + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) throw lenex::LenexError(failure);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = done == bytes.size() && ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    std::error_code error;
    if (ok) std::filesystem::rename(temp, path, error);
    if (!ok || error) {
        std::filesystem::remove(temp, error);
        throw lenex::LenexError(failure);
    }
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
    lenex::Meet meet = lenex::meetFromJsonText(readWholeFile(*meetFile), std::move(sourceXml));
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
    } catch (const std::exception& e) {
        std::cerr << "Внутренняя ошибка: " << e.what() << '\n';
        return 1;
    }
}
