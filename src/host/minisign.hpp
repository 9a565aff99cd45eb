// Minisign signatures (Ed25519): the public-key and signature file formats and their
// verification, with libsodium. Both kinds are read: "Ed" signs the data itself, "ED"
// signs its BLAKE2b-512 hash. The trusted comment is signed too and verified with it.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kvilta::minisign {

struct PublicKey {
    std::array<std::uint8_t, 8> id;
    std::array<std::uint8_t, 32> key;
};

struct Signature {
    bool prehashed;  // "ED": over BLAKE2b-512 of the data
    std::array<std::uint8_t, 8> key_id;
    std::array<std::uint8_t, 64> signature;
    std::string trusted_comment;                    // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature;  // over `signature` and the comment
};

// Failures are Russian descriptions.
template <typename T>
using Parsed = std::variant<T, std::string>;

// The text of a public-key file: an untrusted comment, then the key line.
Parsed<PublicKey> parse_public_key(std::string_view file);
// The text of a signature file: untrusted comment, signature, trusted comment, its signature.
Parsed<Signature> parse_signature(std::string_view file);

// Standard Base64 with padding; nullopt for anything else.
std::optional<std::string> decode_base64(std::string_view text);

// Checks `data` against the signature and the key; nullopt when both signatures hold.
std::optional<std::string> verify(const PublicKey& key, const Signature& signature, std::string_view data);

// The value of the trusted comment's "version:" field; nullopt without one.
std::optional<std::string> signed_version(const Signature& signature);

}  // namespace kvilta::minisign
