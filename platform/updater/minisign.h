#pragma once
// Release signatures in the minisign format, verified with libsodium: Ed25519 over the
// data ("Ed", legacy) or over its BLAKE2b-512 hash ("ED", prehashed), made by the key
// whose identifier the public key names, with the trusted comment signed as well.

#include "platform/updater/error.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

namespace platform::updater {

// `pubkey`: base64 of a two-line minisign public-key file. `signature`: base64 of the
// text of a minisign signature file. Fails with Signature when the signature is not
// base64, not UTF-8 text, not in the signature format, made with another key, or does
// not verify (the data's or the trusted comment's); with Config when the public key
// itself is not a minisign public key.
std::expected<void, Error> verify_signature(std::span<const std::uint8_t> data, std::string_view signature,
                                            std::string_view pubkey);

}  // namespace platform::updater
