/*
 * Checks data against a minisign signature using libsodium. Both the key and the signature arrive
 * as whole minisign files wrapped once more in base64, so the parsers decode the outer text, split
 * it into lines and decode the inner base64 lines into fixed arrays. verify_signature then
 * compares key ids, verifies the data and finally the trusted comment. The first failing step
 * decides the error, and success needs both signatures to hold.
 */
#include "platform/updater/minisign.h"

#include "platform/text/utf8.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kAlgBytes = 2;
constexpr std::size_t kKeyIdBytes = 8;

struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> key_id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

// One parsed signature file: sig covers the data or its hash, and global_sig covers sig followed
// by trusted_comment.
struct Signature {
  bool prehashed = false;
  std::array<unsigned char, kKeyIdBytes> key_id{};
  std::array<unsigned char, crypto_sign_BYTES> sig{};
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_sig{};
};

// Must precede the other libsodium calls. Repeated calls are fine, as sodium_init answers 1 once
// initialised; failure is thrown, not returned as an Error.
void init_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

// Strict standard base64 (with padding, nothing else in the text).
std::optional<std::vector<unsigned char>> base64(std::string_view text) {
  // Four characters give three bytes, with three spare: a 56-character key line gets room for 45
  // bytes and fills 42. The vector is cut to the real length below.
  std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character it cannot use and still reports
  // success, so the end has to be compared with the end of the text.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The file's lines without their line ends ("\n" or "\r\n").
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  // Blank lines in the middle count as rows, which matters because the parsers pick rows by index.
  // A final line end adds no row: "a\r\nb\n" gives "a" and "b".
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// Fails with Config, not Signature, since a bad key is a fault of the settings and not of the
// release.
std::expected<PublicKey, Error> parse_public_key(std::string_view pubkey) {
  const auto fail = [](std::string why) {
    return std::unexpected(Error{ErrorKind::Config, "the compiled-in public key is not a minisign public key: " + why});
  };
  const auto file = base64(pubkey);
  if (!file) return fail("not base64");
  const std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  const auto rows = lines(text);
  if (rows.size() < 2 || !rows[0].starts_with(kUntrusted)) return fail("expected a comment line and a key line");
  const auto key = base64(rows[1]);
  // The exact length is required before the copies below, which do not check bounds themselves.
  if (!key || key->size() != kAlgBytes + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES) return fail("malformed key line");
  if ((*key)[0] != 'E' || (*key)[1] != 'd') return fail("unknown key algorithm");
  PublicKey out;
  std::copy_n(key->begin() + kAlgBytes, kKeyIdBytes, out.key_id.begin());
  std::copy_n(key->begin() + kAlgBytes + kKeyIdBytes, out.key.size(), out.key.begin());
  return out;
}

std::expected<Signature, Error> parse_signature(std::string_view signature) {
  const auto fail = [](std::string why) { return std::unexpected(Error{ErrorKind::Signature, why}); };
  const auto file = base64(signature);
  if (!file) return fail("the signature is not valid base64");
  const std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  if (!platform::text::is_valid_utf8(text)) return fail("the decoded signature is not UTF-8 text");
  const auto rows = lines(text);
  // Expected order: untrusted comment, signature, trusted comment, signature of the trusted
  // comment.
  if (rows.size() < 4 || !rows[0].starts_with(kUntrusted) || !rows[2].starts_with(kTrusted)) {
    return fail("the signature is not in the minisign format");
  }
  const auto sig = base64(rows[1]);
  if (!sig || sig->size() != kAlgBytes + kKeyIdBytes + crypto_sign_BYTES) {
    return fail("the signature line is malformed");
  }
  Signature out;
  // "ED" marks a signature over a hash of the data, "Ed" one over the data itself;
  // verify_signature branches on this flag.
  if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
    out.prehashed = true;
  } else if (!((*sig)[0] == 'E' && (*sig)[1] == 'd')) {
    return fail("the signature algorithm is unknown");
  }
  std::copy_n(sig->begin() + kAlgBytes, kKeyIdBytes, out.key_id.begin());
  std::copy_n(sig->begin() + kAlgBytes + kKeyIdBytes, out.sig.size(), out.sig.begin());
  // Stored without prefix and line end, because the second signature covers exactly these bytes.
  out.trusted_comment = std::string(rows[2].substr(kTrusted.size()));
  const auto global = base64(rows[3]);
  if (!global || global->size() != crypto_sign_BYTES) return fail("the trusted comment's signature line is malformed");
  std::copy(global->begin(), global->end(), out.global_sig.begin());
  return out;
}

}  // namespace

std::expected<void, Error> verify_signature(std::span<const std::uint8_t> data, std::string_view signature,
                                            std::string_view pubkey) {
  init_sodium();
  const auto key = parse_public_key(pubkey);
  if (!key) return std::unexpected(key.error());
  const auto sig = parse_signature(signature);
  if (!sig) return std::unexpected(sig.error());
  // The id only names the key, giving a clearer error early; the proof is the verification below.
  if (sig->key_id != key->key_id) {
    return std::unexpected(Error{ErrorKind::Signature, "the signature was made with another key"});
  }

  int verified = -1;
  if (sig->prehashed) {
    // BLAKE2b at its full 64 bytes. The size must equal the signer's, as another output length
    // gives a different hash.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(sig->sig.data(), digest.data(), digest.size(), key->key.data());
  } else {
    verified = crypto_sign_verify_detached(sig->sig.data(), data.data(), data.size(), key->key.data());
  }
  if (verified != 0) return std::unexpected(Error{ErrorKind::Signature, "the signature does not match the data"});

  // Rebuilds the message of the second signature: the 64 signature bytes, then the comment. This
  // ties the comment to this very signature, so one taken from another release fails.
  std::vector<unsigned char> signed_comment(sig->sig.begin(), sig->sig.end());
  signed_comment.insert(signed_comment.end(), sig->trusted_comment.begin(), sig->trusted_comment.end());
  if (crypto_sign_verify_detached(sig->global_sig.data(), signed_comment.data(), signed_comment.size(),
                                  key->key.data()) != 0) {
    return std::unexpected(Error{ErrorKind::Signature, "the trusted comment's signature does not verify"});
  }
  return {};
}

}  // namespace platform::updater
