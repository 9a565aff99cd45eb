/*
 * Exercises the ZIP reader on archives built in memory: listing, extracting a selection, and
 * refusing damaged input. buildZip turns entry plans into archive bytes, and a plan may state a
 * size, CRC, method or flag that disagrees with its content. The ZipDamage cases go further and
 * cut or overwrite bytes of a finished archive, at offsets counted from its fixed-size ZIP
 * records. Random content keeps the compressed data long, while repeated letters make it shrink.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>

#include "lenex/zip.hpp"
#include "zip_fixture.hpp"

namespace lenex {
namespace {

using fixture::buildZip;
using fixture::ZipEntryPlan;

// The fixed seed gives the same bytes on each call. The damage cases depend on that: they call
// sound() twice and use an offset found in one archive to change the other.
std::string randomBytes(std::size_t n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// The name is captured by value, so the predicate stays valid after the argument is gone.
auto byName(std::string name) {
    return [name](const zip::EntryInfo& e) { return e.name == name; };
}

TEST(ZipRead, ListsNamesMethodsAndStatedSizes) {
    std::string text(5000, 'a');
    std::string archive = buildZip({
        {.name = "docs/", .content = "", .method = 0},
        {.name = "meet.lef", .content = text},
        {.name = "stored.txt", .content = "plain", .method = 0},
        {.name = "\xD0\xB7\xD0\xB0\xD1\x8F\xD0\xB2\xD0\xBA\xD0\xB0.lef", .content = "x", .flags = 0x0800},
        {.name = "caf\xE9.xml", .content = "y"},
    });
    std::vector<zip::EntryInfo> entries = zip::listEntries(archive);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, "docs/");
    EXPECT_EQ(entries[1].name, "meet.lef");
    // Method 8 is deflate, which the fixture uses when a plan names no method.
    EXPECT_EQ(entries[1].method, 8);
    EXPECT_EQ(entries[1].uncompressedSize, 5000u);
    EXPECT_LT(entries[1].compressedSize, 100u);
    EXPECT_EQ(entries[2].method, 0);
    EXPECT_EQ(entries[2].compressedSize, 5u);
    // Flag 0x0800 is the ZIP bit that declares the name to be UTF-8, so its bytes come through
    // unchanged.
    EXPECT_EQ(entries[3].name, "заявка.lef") << "flagged UTF-8";
    // The single byte E9 is é in Latin-1 and becomes the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(entries[4].name, "caf\xC3\xA9.xml") << "unflagged names are Latin-1";
}

TEST(ZipRead, ExtractsOnlySelectedEntries) {
    // The unselected entry's data is broken, so inflating it would fail.
    std::string archive = buildZip({
        {.name = "broken.xml", .content = "never read", .crc = 1},
        {.name = "meet.lef", .content = "<LENEX/>"},
        {.name = "stored.lef", .content = "stored bytes", .method = 0},
    });
    auto got = zip::extractEntries(archive, [](const zip::EntryInfo& e) { return e.name != "broken.xml"; });
    ASSERT_EQ(got.size(), 2u);
    // Results keep the archive's order, each a pair of the entry's info and its content.
    EXPECT_EQ(got[0].first.name, "meet.lef");
    EXPECT_EQ(got[0].second, "<LENEX/>");
    EXPECT_EQ(got[1].second, "stored bytes");
}

TEST(ZipRead, SelectionSeesStatedSizeBeforeInflating) {
    std::string archive = buildZip({{.name = "a.lef", .content = std::string(3000, 'z')}});
    std::vector<std::uint64_t> seen;
    auto got = zip::extractEntries(archive, [&](const zip::EntryInfo& e) {
        seen.push_back(e.uncompressedSize);
        // Refusing the entry still records its size, which shows that the predicate gets the
        // directory's figures without any content being extracted.
        return false;
    });
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(seen, std::vector<std::uint64_t>{3000});
}

TEST(ZipRead, EntryNeverYieldsMoreThanItStates) {
    // Deflate data for 4000 bytes under a header stating 100 (with the CRC of those 100).
    std::string content = randomBytes(4000);
    std::string first = content.substr(0, 100);
    std::string archive =
        buildZip({{.name = "a.lef",
                   .content = content,
                   .statedSize = 100,
                   .crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(first.data()), 100))}});
    auto got = zip::extractEntries(archive, byName("a.lef"));
    ASSERT_EQ(got.size(), 1u);
    // Output stops at the stated 100 bytes even though the stream holds 4000. The CRC was taken
    // over those 100, so the checksum agrees and no error is raised.
    EXPECT_EQ(got[0].second, first);
}

// Deflate cannot expand data by more than about 1032 to 1, so a larger stated size must be false.
// With 2005 compressed bytes, for example, 2,069,160 is still accepted and 2,069,161 is refused.
TEST(ZipRead, RatioRuleBoundsStatedSize) {
    std::string content = randomBytes(2000);
    std::uint32_t compressed = static_cast<std::uint32_t>(fixture::deflateRaw(content).size());
    auto lying = [&](std::uint32_t stated) {
        return buildZip({{.name = "bomb.lef", .content = content, .statedSize = stated}});
    };
    EXPECT_NO_THROW(zip::listEntries(lying(compressed * 1032)));
    // The refusal comes while listing, before a caller could reserve memory for the stated size.
    EXPECT_THROW(zip::listEntries(lying(compressed * 1032 + 1)), zip::Error);
    // A stored entry is not deflated, so the rule does not apply; its sizes must agree instead.
    std::string stored = buildZip({{.name = "s.lef", .content = "abc", .method = 0, .statedSize = 3}});
    EXPECT_NO_THROW(zip::listEntries(stored));
}

// One way to break an archive. The archive is built only when its test runs, and the description
// also supplies the test's name.
struct Damage {
    const char* what;
    std::function<std::string()> archive;
};

// Overwrites bytes without changing the length, so offsets behind the patch stay valid. The
// position must lie within the string, or replace throws std::out_of_range.
std::string patched(std::string bytes, std::size_t at, std::string_view with) {
    bytes.replace(at, with.size(), with);
    return bytes;
}

std::string sound() { return buildZip({{.name = "meet.lef", .content = randomBytes(3000)}}); }

// Finds the last central directory record, which is the only one in a one-entry archive. Searching
// from the end avoids a chance match inside the compressed data.
std::size_t directoryAt(const std::string& archive) { return archive.rfind("PK\x01\x02"); }

class ZipDamage : public testing::TestWithParam<Damage> {};

// Everything is selected, so damage that shows only while inflating or checking the CRC is reached
// too. Another exception type than zip::Error would fail the test.
TEST_P(ZipDamage, SelectedEntryFails) {
    std::string archive = GetParam().archive();
    EXPECT_THROW(zip::extractEntries(archive, [](const zip::EntryInfo&) { return true; }), zip::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipDamage,
    testing::Values(
        Damage{"no end of central directory", [] { return sound().substr(0, sound().size() - 22); }},
        Damage{"archive cut inside the directory", [] { return sound().substr(0, directoryAt(sound()) + 10); }},
        Damage{"directory record signature broken",
               [] { return patched(sound(), directoryAt(sound()), "PK\x09\x09"); }},
        Damage{"directory offset past the directory",
               [] {
                   std::string a = sound();
                   // The end record takes the last 22 bytes, and its directory offset sits at byte
                   // 16, six from the end. The little-endian value becomes 65535, far beyond this
                   // archive of about 3 KB. The explicit length keeps the zero bytes in the
                   // string.
                   return patched(a, a.size() - 6, std::string("\xFF\xFF\x00\x00", 4));
               }},
        Damage{"entry count larger than the directory",
               [] {
                   std::string a = sound();
                   // Fourteen bytes from the end lie two 16-bit counts, entries on this disk and
                   // in total. Both become 5 while the directory holds one record.
                   return patched(a, a.size() - 14, std::string("\x05\x00\x05\x00", 4));
               }},
        Damage{"local header signature broken", [] { return patched(sound(), 0, "PK\x07\x07"); }},
        Damage{"local header offset outside the archive",
               [] {
                   std::string a = sound();
                   // Byte 42 of a directory record holds the local header's offset, here set to
                   // 0x10000000, or 256 MiB.
                   return patched(a, directoryAt(a) + 42, std::string("\x00\x00\x00\x10", 4));
               }},
        Damage{"compressed data running past the end",
               [] {
                   return buildZip(
                       {{.name = "meet.lef", .content = randomBytes(3000), .statedCompressedSize = 1u << 20}});
               }},
        Damage{"deflate stream corrupted",
               [] {
                   std::string a = sound();
                   // The compressed data starts after the 30-byte local header and the 8-byte name
                   // "meet.lef". A first byte of FF announces the reserved block type 3, which
                   // inflate rejects.
                   return patched(a, 30 + 8, std::string(64, '\xFF'));
               }},
        Damage{"deflate stream shorter than stated",
               [] { return buildZip({{.name = "meet.lef", .content = std::string(3000, 'q'), .statedSize = 4000}}); }},
        Damage{"CRC mismatch", [] { return buildZip({{.name = "meet.lef", .content = "abc", .crc = 42}}); }},
        Damage{"stored sizes disagree",
               [] { return buildZip({{.name = "meet.lef", .content = "abcdef", .method = 0, .statedSize = 4}}); }},
        Damage{"bzip2 method", [] { return buildZip({{.name = "meet.lef", .content = "abc", .method = 12}}); }},
        Damage{"LZMA method", [] { return buildZip({{.name = "meet.lef", .content = "abc", .method = 14}}); }},
        Damage{"encrypted entry",
               [] { return buildZip({{.name = "meet.lef", .content = "abc", .method = 0, .flags = 1}}); }}),
    [](const testing::TestParamInfo<Damage>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here, so "CRC mismatch" becomes
        // "CRC_mismatch". Descriptions must stay distinct after this replacement. The cast is
        // needed because isalnum is undefined for negative char values.
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Method 12 is an error only for an entry that is selected, as the "bzip2 method" case shows; here
// it must not spoil its neighbour.
TEST(ZipRead, UnselectedEntryWithAnyMethodIsLeftAlone) {
    std::string archive = buildZip({
        {.name = "notes.bz2", .content = "abc", .method = 12},
        {.name = "meet.lef", .content = "<LENEX/>"},
    });
    auto got = zip::extractEntries(archive, byName("meet.lef"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second, "<LENEX/>");
}

TEST(ZipRead, EmptyArchiveHasNoEntries) { EXPECT_TRUE(zip::listEntries(buildZip({})).empty()); }

}  // namespace
}  // namespace lenex
