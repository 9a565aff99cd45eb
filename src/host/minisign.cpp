/*
 * Turns the text of Minisign key and signature files into fixed-size binary fields and checks data
 * against them with libsodium. Both parsers split the file into lines, decode the Base64 ones and
 * check the decoded sizes before copying anything out. Parsing proves nothing about authenticity:
 * the trusted comment, and the version read from it, count only after `verify` has returned
 * nullopt for that signature.
 */
#include "host/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace kvilta::minisign {

namespace {

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Reads exactly N bytes with no check of its own, so callers must have checked the length of
// `bytes`.
template <std::size_t N>
void copy_to(std::array<std::uint8_t, N>& target, std::string_view bytes) {
    std::copy_n(bytes.begin(), N, target.begin());
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    // Four characters carry at most three bytes: a 56-character key line gets a 45-byte buffer, of
    // which 42 are used.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an `end` pointer, libsodium can succeed after stopping at a foreign character, so
    // `end` must be compared with the end of the text.
    if (text.size() % 4 != 0 ||
        sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

Parsed<PublicKey> parse_public_key(std::string_view file) {
    const auto lines = lines_of(file);
    if (lines.size() < 2 || !starts_with(lines[0], "untrusted comment:")) return "открытый ключ не в формате Minisign";
    const auto bytes = decode_base64(lines[1]);
    // 2 bytes of algorithm, 8 of key id and 32 of key.
    if (!bytes || bytes->size() != 42) return "открытый ключ повреждён";
    if (bytes->substr(0, 2) != "Ed") return "открытый ключ не для Ed25519";
    PublicKey key{};
    copy_to(key.id, bytes->substr(2, 8));
    copy_to(key.key, bytes->substr(10, 32));
    return key;
}

Parsed<Signature> parse_signature(std::string_view file) {
    constexpr std::string_view trusted = "trusted comment: ";
    const auto lines = lines_of(file);
    if (lines.size() < 4 || !starts_with(lines[0], "untrusted comment:") || !starts_with(lines[2], trusted))
        return "подпись пакета не в формате Minisign";
    const auto bytes = decode_base64(lines[1]);
    const auto global = decode_base64(lines[3]);
    // 2 bytes of algorithm, 8 of key id and 64 of signature; the global signature is 64 bare
    // bytes.
    if (!bytes || bytes->size() != 74 || !global || global->size() != 64) return "подпись пакета повреждена";
    const std::string_view algorithm = std::string_view(*bytes).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") return "подпись пакета сделана не по Ed25519";
    Signature signature{};
    signature.prehashed = algorithm == "ED";
    copy_to(signature.key_id, bytes->substr(2, 8));
    copy_to(signature.signature, bytes->substr(10, 64));
    signature.trusted_comment = lines[2].substr(trusted.size());
    copy_to(signature.global_signature, *global);
    return signature;
}

// A returned value means failure and holds its description.
std::optional<std::string> verify(const PublicKey& key, const Signature& signature, std::string_view data) {
    if (sodium_init() < 0) return "не удалось подготовить проверку подписи";
    if (signature.key_id != key.id) return "пакет подписан другим ключом";
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t length = data.size();
    // Declared outside the branch because `bytes` may still point into it at the check below.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    if (signature.prehashed) {
        crypto_generichash(hash.data(), hash.size(), bytes, length, nullptr, 0);
        bytes = hash.data();
        length = hash.size();
    }
    if (crypto_sign_verify_detached(signature.signature.data(), bytes, length, key.key.data()) != 0)
        return "подпись пакета не сходится с его содержимым";
    // The global signature covers the 64 raw signature bytes followed by the comment without its
    // prefix or line ending, which ties the comment to this one signature.
    std::string signed_comment(signature.signature.begin(), signature.signature.end());
    signed_comment += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.key.data()) != 0)
        return "подпись доверенного комментария не сходится";
    return std::nullopt;
}

// Fields are separated by tabs or spaces and the first match wins: "timestamp:1\tversion:1.2"
// gives "1.2". A bare "version:" gives an empty string, not nullopt.
std::optional<std::string> signed_version(const Signature& signature) {
    constexpr std::string_view field = "version:";
    std::string_view rest = signature.trusted_comment;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\t ");
        const std::string_view token = rest.substr(0, end);
        if (starts_with(token, field)) return std::string(token.substr(field.size()));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace kvilta::minisign
