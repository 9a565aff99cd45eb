// Seeds for the fuzzers: the document inside each given .lxf goes to DOCS, and each given bare
// document goes to ARCHIVES wrapped in a few small archives (deflated, stored, beside a folder
// and another entry).
//   seed_documents DOCS ARCHIVES FILE...
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "zip_fixture.hpp"

namespace {

void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::filesystem::path docs = argv[1], archives = argv[2];
    for (int i = 3; i < argc; ++i) {
        std::filesystem::path file = argv[i];
        std::ifstream in(file, std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        std::string bytes = read.str(), stem = file.stem().string();
        if (file.extension() != ".lxf") {
            using lenex::fixture::buildZip;
            write(archives / (stem + "-deflated.lxf"), buildZip({{"meet.lef", bytes}}));
            write(archives / (stem + "-stored.lxf"), buildZip({{.name = "meet.lef", .content = bytes, .method = 0}}));
            write(archives / (stem + "-folder.lxf"),
                  buildZip({{.name = "in/", .content = "", .method = 0}, {"in/meet.xml", bytes}, {"readme.txt", "x"}}));
            continue;
        }
        try {
            write(docs / (stem + ".lef"), lenex::extractLenexDocument(bytes));
        } catch (const lenex::LenexError& e) {
            std::cerr << file << ": " << e.what() << '\n';
        }
    }
    return 0;
}
