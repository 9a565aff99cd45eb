// lenex: reads, checks and writes LENEX files through the core, as the editors do.
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "files.hpp"
#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/json.hpp"
#include "lenex/reader.hpp"
#include "lenex/utf8_path.hpp"
#include "lenex/writer.hpp"

namespace {

// Goes to standard output when help is asked for, and to standard error after a usage error.
constexpr const char* kUsage =
    "Использование:\n"
    "  lenex read [--mode entries|results|auto] FILE\n"
    "      читает FILE (.lxf, .lef, .xml) со всеми проверками и печатает соревнование в JSON\n"
    "      (без исходного документа); режим по умолчанию auto\n"
    "  lenex check [--mode entries|results|auto] FILE\n"
    "      читает FILE так же и печатает одну строку: сессии, дистанции, клубы, спортсмены,\n"
    "      заявки, результаты\n"
    "      Что прочитано с поправками, печатается одной фразой в стандартный поток ошибок.\n"
    "  lenex write [--source FILE] MEET.json -o OUT\n"
    "      записывает соревнование из MEET.json; с --source исходным документом служит\n"
    "      документ FILE; OUT на .lxf даёт архив с entries.lef, на .lef или .xml — документ\n"
    "  lenex --help\n"
    "Ошибка печатается одной фразой в стандартный поток ошибок (код 1); неверные аргументы\n"
    "дают код 2.\n";

// Wrong arguments, kept apart from LenexError because run() answers them with code 2 and the usage
// text instead of code 1 and one sentence.
struct UsageError {
    std::string message;
};

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 letters pass through untouched:
// "OUT.LXF" becomes "out.lxf".
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Entries and results are summed over the athletes of all clubs; relay entries are not counted. An
// athlete without a swims list adds nothing.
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

// Serves both `read` and `check`, which differ only in what they print. The option and the file
// may come in either order, and a repeated --mode overrides the earlier one.
int readCommand(const std::vector<std::string>& args, bool check) {
    lenex::ReadMode mode = lenex::ReadMode::Auto;
    std::optional<std::string> file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mode") {
            // Stepping onto the value here keeps the mode from being taken for the file on the
            // next pass.
            if (++i == args.size()) throw UsageError{"--mode: нужен режим"};
            try {
                // An unknown mode name arrives as LenexError and is rethrown as a usage error, so
                // it exits with 2 and not 1.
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
    lenex::ReadReport report;
    // Reading finishes or throws before anything is printed, so a refused file leaves standard
    // output empty.
    lenex::Meet meet = lenex::openLenexFile(lenex::pathFromUtf8(*file), mode, &report);
    std::cout << (check ? summary(meet) : lenex::meetToJsonText(meet)) << '\n';
    // Corrections made while reading go to standard error and leave the exit code at 0, so the
    // JSON on standard output stays parseable.
    if (!report.empty()) std::cerr << lenex::allowanceSentence(report) << '\n';
    return 0;
}

int writeCommand(const std::vector<std::string>& args) {
    std::optional<std::string> source, meetFile, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--source" || args[i] == "-o") {
            // The next argument is taken as it stands, even if it begins with a dash. A repeated
            // option replaces the earlier value.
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
    // The extension is checked before a file is opened, so a wrong OUT is a usage error even when
    // MEET.json does not exist. Lower-casing lets "OUT.LXF" count as an archive.
    std::string outName = lowerAscii(lenex::tool::nameOf(lenex::pathFromUtf8(*out)));
    bool archive = outName.ends_with(".lxf");
    if (!archive && !outName.ends_with(".lef") && !outName.ends_with(".xml"))
        throw UsageError{"OUT должен оканчиваться на .lxf, .lef или .xml"};

    // Stays without a value when no --source is given, and is handed to the JSON conversion that
    // way.
    std::optional<std::string> sourceXml;
    if (source) sourceXml = lenex::loadLenexText(lenex::pathFromUtf8(*source));
    lenex::Meet meet = lenex::meetFromJsonText(
        lenex::tool::readRegularFile(lenex::pathFromUtf8(*meetFile), lenex::kMaxDocumentBytes), std::move(sourceXml));
    // The archive or document is built completely before writeWholeFile starts, so a meet refused
    // by the writer touches no file in the target folder.
    lenex::tool::writeWholeFile(lenex::pathFromUtf8(*out),
                                archive ? lenex::buildLxfArchive(meet, "entries.lef") : lenex::writeLenex(meet));
    return 0;
}

}  // namespace

// The one place where exceptions become exit codes: 2 for usage, 1 for other failures, 0 for
// success or help. The handler for bad_alloc must precede the one for std::exception, which would
// otherwise catch it.
int run(std::vector<std::string> args) {
    try {
        if (args.empty()) throw UsageError{"не указана команда"};
        std::string command = args.front();
        // The commands see only their own arguments, without the command name.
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

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

// Arguments in UTF-16, turned into UTF-8; output as bytes, with no CR added to line ends.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(lenex::utf8FromWide(argv[i]));
    // Text mode would turn each \n into \r\n on Windows.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return run(std::move(args));
}
#else
// Skips the program's own name.
int main(int argc, char** argv) { return run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
