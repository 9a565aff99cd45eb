// The update service's rules on their own, without the network: versions, the manifest,
// Minisign keys and signatures checked with libsodium against fixed files made by minisign.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/minisign.hpp"
#include "host/update_tests/base64.hpp"
#include "host/updates.hpp"

namespace kvilta::updates {
namespace {

using nlohmann::json;
using update_tests::base64;

// Each pair is compared in both directions, so an ordering that gave the same answer both ways
// would fail. Several rows sit where comparing as text goes wrong: "0.10.0" sorts before "0.2.1"
// as text, and "alpha.10" before "alpha.2", yet as a number 10 is above 2.
TEST(UpdateVersion, ComparesReleasesNumericallyAndPreReleasesBelowThem) {
    // A pre-release that only adds identifiers is the newer one (alpha before alpha.1), a numeric
    // identifier ranks below one with letters (rc.9 before rc.a), and a pre-release of the next
    // version still beats the release before it (0.2.1 before 0.2.2-rc.1).
    const std::vector<std::pair<const char*, const char*>> ascending{
        {"0.2.0", "0.2.1"},
        {"0.2.1", "0.10.0"},
        {"0.9.9", "1.0"},
        {"0.2.1-rc.1", "0.2.1"},
        {"0.2.1-alpha", "0.2.1-alpha.1"},
        {"0.2.1-alpha.2", "0.2.1-alpha.10"},
        {"0.2.1-rc.9", "0.2.1-rc.a"},
        {"0.2.1-beta", "0.2.1-rc"},
        {"0.2.1", "0.2.2-rc.1"},
    };
    for (const auto& [older, newer] : ascending) {
        SCOPED_TRACE(std::string(older) + " < " + newer);
        // Both strings of a row must be readable versions, because the parse results are
        // dereferenced directly.
        EXPECT_LT(*Version::parse(older), *Version::parse(newer));
        EXPECT_GT(*Version::parse(newer), *Version::parse(older));
    }
    // Spellings that differ but must compare equal: a missing fourth number counts as zero, build
    // metadata after the plus has no weight, and a numeric identifier is compared by value, so 01
    // equals 1.
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"0.2.1", "0.2.1.0"}, {"0.2.1+build.7", "0.2.1"}, {"1.0.0-rc.01", "1.0.0-rc.1"}}) {
        SCOPED_TRACE(std::string(a) + " == " + b);
        EXPECT_EQ(*Version::parse(a), *Version::parse(b));
    }
    // Nothing is repaired on reading: an empty part next to a dot, a '-' or '+' with nothing
    // behind it, a leading v, a sign or a space makes the whole string unreadable.
    for (const char* bad : {"", "v0.3.0", "0.3.", "0..3", "0.3.0-", "0.3.0-rc..1", "0.3.0+", "0.3 beta", "-1.0"}) {
        EXPECT_FALSE(Version::parse(bad)) << bad;
    }
}

TEST(UpdateManifest, TakesThisPlatformsEntryOrTheTopLevelOne) {
    // Keys in order of preference. The plain key wins when the manifest offers several, and it is
    // also the one the failure text names.
    const std::vector<std::string> windows{"windows-x86_64", "windows-x86_64-setup", "windows-x86_64-msi"};
    const json entry = {{"url", "https://a/x"}, {"signature", "c2ln"}};
    struct Case {
        const char* name;
        json manifest;
        std::string expected;  // "url" of the entry taken, or the failure
    };
    // When platforms is present it alone decides: the linux-only row has a url and a signature at
    // the top level and still ends in a failure. An entry without a signature counts as a missing
    // one, so both rows expect the same text.
    const std::vector<Case> cases{
        {"the plain key first",
         {{"version", "0.3.0"},
          {"platforms",
           {{"windows-x86_64-msi", {{"url", "https://msi"}, {"signature", "c2ln"}}}, {"windows-x86_64", entry}}}},
         "https://a/x"},
        {"a key qualified by the installer kind",
         {{"version", "0.3.0"},
          {"notes", "n"},
          {"pub_date", "2026-12-01T00:00:00Z"},
          {"platforms", {{"windows-x86_64-msi", entry}}}},
         "https://a/x"},
        {"the top level without platforms",
         {{"version", "0.3.0"}, {"url", "https://a/x"}, {"signature", "c2ln"}},
         "https://a/x"},
        {"another platform only",
         {{"version", "0.3.0"},
          {"platforms", {{"linux-x86_64", entry}}},
          {"url", "https://top"},
          {"signature", "c2ln"}},
         "в описании выпуска нет пакета для windows-x86_64"},
        {"an entry without a signature",
         {{"version", "0.3.0"}, {"platforms", {{"windows-x86_64", {{"url", "https://a/x"}}}}}},
         "в описании выпуска нет пакета для windows-x86_64"},
        {"no version", {{"platforms", {{"windows-x86_64", entry}}}}, "в описании выпуска нет версии"},
        {"a version that is no version",
         {{"version", "новая"}, {"url", "https://a/x"}, {"signature", "c2ln"}},
         "версия «новая» не читается"},
        {"notes that are not text",
         {{"version", "0.3.0"}, {"notes", 5}, {"url", "https://a/x"}, {"signature", "c2ln"}},
         "поле notes описания выпуска — не текст"},
        {"not an object", json::array({1}), "в ответе сервера не описание выпуска"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dumping the manifest first makes the row pass through text, as a server's answer does.
        const auto read = updates::read_manifest(c.manifest.dump(), windows);
        // Both outcomes are held against the same field: a row that should fail but yields an
        // announcement compares its url with the failure text, and the test fails.
        if (const auto* announced = std::get_if<updates::Announcement>(&read)) {
            EXPECT_EQ(c.expected, announced->url);
            EXPECT_EQ("0.3.0", announced->version);
        } else {
            EXPECT_EQ(c.expected, std::get<std::string>(read));
        }
    }
    // Kept out of the table because a row holds a json value, and dumping one cannot give text
    // that is not JSON.
    EXPECT_EQ("ответ сервера — не JSON", std::get<std::string>(updates::read_manifest("<html>", windows)));
}

TEST(UpdateKey, ReadsTheBuiltInKeyAndRejectsMalformedFiles) {
    const std::string key_line = "RWQivWMuqIhEWexMtfoGgM8JuNHdiLyV7ze14ZvvcUndG5LsuHCMUjoH";
    EXPECT_TRUE(std::holds_alternative<minisign::PublicKey>(
        minisign::parse_public_key("untrusted comment: minisign public key 594488A82E63BD22\n" + key_line + "\n")));
    // In turn: an empty file, a key without its comment line, a key three bytes short (four Base64
    // characters dropped), broken padding, and a key of the right length whose leading characters,
    // where the algorithm is stored, are different.
    for (const std::string& bad : {std::string(""), key_line, "untrusted comment: x\n" + key_line.substr(4),
                                   "untrusted comment: x\nRWQ" + key_line.substr(3, 50) + "=====",
                                   "untrusted comment: x\nQkQ" + key_line.substr(3)}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(minisign::parse_public_key(bad))) << bad;
    }
    const std::string_view built_in = kConfig.updates.public_key;
    // The built-in key is a whole key file encoded once more in Base64. A file shaped like the one
    // above has a 56-byte comment line and a 57-byte key line; 113 bytes take 38 groups of four
    // characters, which makes 152.
    EXPECT_EQ(152u, built_in.size());
    // A failed decoding becomes an empty file here, which the loop above shows to be refused, so
    // either failure ends this check.
    EXPECT_TRUE(std::holds_alternative<minisign::PublicKey>(
        minisign::parse_public_key(minisign::decode_base64(built_in).value_or(""))));
    // Decoding is strict: even a trailing line break is refused, so callers have to pass the bare
    // characters.
    EXPECT_FALSE(minisign::decode_base64("YWJj\n"));
    EXPECT_EQ("abc", minisign::decode_base64("YWJj"));
}

// Made with `minisign -G -W` (keys A and B) and `minisign -S` over kPackage; "Ed" with -l.
constexpr const char* kPackage = "Kvilta 0.3.0 setup\n";
// After its first two characters the key line starts like both signatures by A below, because the
// key id is stored there; this is what ties a signature to its key.
constexpr const char* kKeyA =
    "untrusted comment: minisign public key BA255A6862AC700D\n"
    "RWQNcKxiaFolusQ7/J975wY2WV2z6xCH2nyvSCjfNBpdotwsDKhbOYh2\n";
// The second line holds the algorithm, the key id and the package's signature; the fourth signs
// that signature together with the trusted comment. The version is the last of three tab-separated
// fields, so it has to be found among others.
constexpr const char* kPrehashedByA =
    "untrusted comment: signature from minisign secret key\n"
    "RUQNcKxiaFoluprjoKzu+xr/d+zXp2BtkS4ioEApBLdteK/eVdwcb3tB8ZDOVnwC3EN+oOHB7S21Er9SWpi6d+QjzMvrfSxOigM=\n"
    "trusted comment: timestamp:1\tfile:pkg\tversion:0.3.0\n"
    "AOMVh6lL3IKZht5VtYCA+Exa0lJbFz7YP5LFh+nja8jhqSQqLJwg35IzV+MhEC+L/AWRmK56BR03b1RKJDSQBQ==\n";
constexpr const char* kPlainByA =
    "untrusted comment: signature from minisign secret key\n"
    "RWQNcKxiaFoluuJyxkCjhfvi0mYWmWGt8fbEv8iVr07/Q1A2SlV5oF+9sTxcMRAI1LNcFq07tyZ1vgAi6btYH61fPwtNwGGD8A8=\n"
    "trusted comment: version:0.3.0\n"
    "+IhCwGpA3LhBQw2uhQr32aRaZfPf7Z17vn0QhJSS5WPs/b2EHDKTtVjbGVtcnCLao116zBoxVYauXSTgI7Y5BQ==\n";
constexpr const char* kPrehashedByB =
    "untrusted comment: signature from minisign secret key\n"
    "RUTy4DLnlNwW2NX6EFKwQrGWwdOvTZr/7np/PLsvAVgpmKcrmx3C3OkMXvwoYsUqDJXwo4kSYESsQELNtvouQzeCMIu9kQW0qQo=\n"
    "trusted comment: version:0.3.0\n"
    "N0XR+2UuNQ+83jaDXshaTaY+W9txVmOnWg/GmGPFtp82wOP4BffpeDgISi/hBBvqbk3U/OTZMway5K1BwTRzCw==\n";

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // Only the first match is changed. If `from` does not occur, find gives npos and replace
    // throws std::out_of_range, so a mistyped row cannot quietly run with an unaltered signature.
    return text.replace(text.find(from), from.size(), to);
}

TEST(UpdateSignature, VerifiesThePackageAndTheTrustedComment) {
    struct Case {
        const char* name;
        std::string signature_file;  // Base64 of it goes into the announcement
        std::string package = kPackage;
        std::string announced = "0.3.0";
        std::string expected = "";  // the failure, "" when the package holds
        bool require_signed_version = true;
    };
    // The row with the moved version announces 0.3.1 as well, so the versions agree and only the
    // signature over the trusted comment can refuse it. In the flipped row the sixteenth character
    // changes: sixteen Base64 characters hold twelve bytes, the first ten being algorithm and key
    // id, so the key still matches. The row cut short has 100 - 8 + 1 = 93 characters, no multiple
    // of four.
    const std::vector<Case> cases{
        {"a pre-hashed signature", kPrehashedByA},
        {"a plain signature", kPlainByA},
        {"signed by another key", kPrehashedByB, kPackage, "0.3.0", "пакет подписан другим ключом"},
        {"a package changed after signing", kPrehashedByA, std::string(kPackage) + " ", "0.3.0",
         "подпись пакета не сходится с его содержимым"},
        {"an empty package", kPlainByA, "", "0.3.0", "подпись пакета не сходится с его содержимым"},
        {"the version moved in the trusted comment", replaced(kPrehashedByA, "version:0.3.0", "version:0.3.1"),
         kPackage, "0.3.1", "подпись доверенного комментария не сходится"},
        {"a signature flipped in one byte", replaced(kPlainByA, "RWQNcKxiaFoluuJy", "RWQNcKxiaFoluuJz"), kPackage,
         "0.3.0", "подпись пакета не сходится с его содержимым"},
        {"announced as another version", kPrehashedByA, kPackage, "0.3.1",
         "пакет подписан для версии 0.3.0, а объявлена 0.3.1"},
        {"another version, the signed version not required", kPrehashedByA, kPackage, "0.3.1", "", false},
        {"no trusted comment", replaced(kPlainByA, "trusted comment: ", "comment: "), kPackage, "0.3.0",
         "подпись пакета не в формате Minisign"},
        {"a signature cut short", replaced(kPlainByA, "wGGD8A8=", "="), kPackage, "0.3.0", "подпись пакета повреждена"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        // The setting takes the key file in Base64, the same form as the built-in key.
        settings.public_key = base64(kKeyA);
        settings.require_signed_version = c.require_signed_version;
        const auto failure = check_package(settings, {c.announced, "https://a/x", base64(c.signature_file)}, c.package);
        // No failure is compared as an empty text, which is the default of `expected`.
        EXPECT_EQ(c.expected, failure.value_or(""));
    }
    Settings settings;
    settings.public_key = base64(kKeyA);
    EXPECT_EQ("подпись пакета не в Base64", check_package(settings, {"0.3.0", "", "не Base64"}, kPackage));
    settings.public_key = "@@@@";
    // A key that cannot be decoded has a message of its own, so a broken build is not mistaken for
    // a bad package.
    EXPECT_EQ("встроенный открытый ключ не в Base64", check_package(settings, {"0.3.0", "", ""}, kPackage));
}

}  // namespace
}  // namespace kvilta::updates
