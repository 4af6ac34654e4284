// The verifier against Debian's minisign: keys and signatures are made here, at test
// time, and every case must get the same answer from `minisign -V` and from us.

#include "platform/updater/minisign.h"
#include "tests/updater/support.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::updater {
namespace {

using updater_test::read_file;
using updater_test::run;
using updater_test::TempDir;
using updater_test::write_file;

// Encodes with the standard alphabet and padding and no line breaks. This is the outer layer in
// which the tests hand whole signature and key files to verify_signature.
std::string base64(const std::string& bytes) {
  // The macro counts the NUL that sodium_bin2base64 also writes: 3 bytes need a buffer of 5, of
  // which 4 characters are text.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Line `index` (from 0) of a signature file, changed by `edit`.
std::string edit_line(const std::string& text, std::size_t index, const std::function<void(std::string&)>& edit) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl - start));
    // "a\nb" and "a\nb\n" both give two lines. Without a final newline find() returns npos,
    // substr() cuts the oversized count to what is left, and start moves to the end to stop the
    // loop.
    start = nl == std::string::npos ? text.size() : nl + 1;
  }
  // at() throws when there is no such line, so a case cannot go on with an unedited signature.
  edit(lines.at(index));
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Each test gets its own folder with two new key pairs and a random archive. sign() always uses
// key.key, so other.pub is a well-formed key that must not verify. The two accept methods take the
// same arguments, which lets a test compare both verdicts on one input.
class Minisign : public ::testing::Test {
protected:
  void SetUp() override {
    // sodium_init() gives 0 the first time and 1 when the library is already set up, as in the
    // second test of one process; only -1 is a failure. It has to come before randombytes_buf().
    ASSERT_EQ(sodium_init() >= 0, true);
    for (const char* name : {"key", "other"}) {
      // -W makes a secret key without a password. run() connects standard input to /dev/null, so
      // nobody could answer a prompt.
      ASSERT_EQ(run({ARKVEL_MINISIGN, "-G", "-W", "-p", (dir / (std::string(name) + ".pub")).string(), "-s",
                     (dir / (std::string(name) + ".key")).string()}),
                0);
    }
    archive.resize(70'000);
    randombytes_buf(archive.data(), archive.size());
    write_file(dir / "arkvel.tar.gz", archive);
  }

  std::string sign(bool legacy) {
    std::vector<std::string> argv = {ARKVEL_MINISIGN,
                                     "-S",
                                     "-s",
                                     (dir / "key.key").string(),
                                     "-m",
                                     (dir / "arkvel.tar.gz").string(),
                                     "-x",
                                     (dir / "made.minisig").string(),
                                     "-t",
                                     "timestamp:1714564800\tfile:arkvel.tar.gz"};
    // With -l minisign signs the archive's own bytes; without it, a hash of them.
    if (legacy) argv.push_back("-l");
    // ASSERT_ macros need a function returning void, so a failed signing is only recorded here and
    // read_file() then throws if no signature was written.
    EXPECT_EQ(run(argv), 0);
    return read_file(dir / "made.minisig");
  }

  // minisign's answer for the data, signature and public key.
  bool minisign_accepts(const std::string& data, const std::string& signature, const std::string& pubkey_file) {
    write_file(dir / "data", data);
    write_file(dir / "data.minisig", signature);
    // Any status but 0 counts as a refusal, even one for a wrong command line, so the "good" case
    // is what shows that the command itself works.
    return run({ARKVEL_MINISIGN, "-V", "-q", "-p", (dir / pubkey_file).string(), "-m", (dir / "data").string(), "-x",
                (dir / "data.minisig").string()}) == 0;
  }

  bool we_accept(const std::string& data, const std::string& signature, const std::string& pubkey_file) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    const auto verified = verify_signature(bytes, base64(signature), base64(read_file(dir / pubkey_file)));
    // The verdict alone is not enough: a refusal of another kind fails the test even where a
    // refusal is expected.
    if (!verified) {
      EXPECT_EQ(verified.error().kind, ErrorKind::Signature) << verified.error().description;
    }
    return verified.has_value();
  }

  TempDir dir;
  std::string archive;
};

TEST_F(Minisign, AgreesWithMinisignOnEveryCase) {
  for (const bool legacy : {false, true}) {
    const std::string signature = sign(legacy);
    // The signature starts with two algorithm bytes, and two base64 characters hold their first 12
    // bits. 0x45 0x64 ("Ed") gives 17 and 22, "RW"; 0x45 0x44 ("ED") gives 17 and 20, "RU".
    ASSERT_EQ(signature.substr(signature.find('\n') + 1, 2), legacy ? "RW" : "RU");  // "Ed" or "ED"
    std::string flipped = archive;
    flipped[flipped.size() / 2] ^= 0x01;
    struct Case {
      const char* name;
      std::string data;
      std::string signature;
      std::string pubkey;
      bool valid;
    };
    const std::vector<Case> cases = {
        {"good", archive, signature, "key.pub", true},
        {"one byte of the archive flipped", flipped, signature, "key.pub", false},
        {"trusted comment changed", archive,
         edit_line(signature, 2, [](std::string& line) { line.replace(line.find("1714564800"), 10, "1714564801"); }),
         "key.pub", false},
        {"another key", archive, signature, "other.pub", false},
        {"signature line not base64", archive, edit_line(signature, 1, [](std::string& line) { line[10] = '*'; }),
         "key.pub", false},
        {"trusted comment's signature not base64", archive,
         edit_line(signature, 3, [](std::string& line) { line.insert(5, "!"); }), "key.pub", false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(legacy ? "legacy: " : "prehashed: ") + c.name);
      EXPECT_EQ(minisign_accepts(c.data, c.signature, c.pubkey), c.valid);
      EXPECT_EQ(we_accept(c.data, c.signature, c.pubkey), c.valid);
    }
  }
}

TEST_F(Minisign, RefusesSignaturesThatAreNotBase64Text) {
  const std::string signature = sign(false);
  const std::string pubkey = base64(read_file(dir / "key.pub"));
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size());
  // In turn: a stray character after good base64, a first character missing so that the length is
  // no multiple of four, proper base64 of bytes that are not UTF-8, and no text.
  for (const std::string& outer :
       {base64(signature) + "*", base64(signature).substr(1), base64("\xff\xfe" + signature), std::string()}) {
    const auto verified = verify_signature(bytes, outer, pubkey);
    // This must be an ASSERT, because calling error() on a result that holds a value is undefined.
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().kind, ErrorKind::Signature);
  }
  // The same bytes and key pass with the unaltered signature, so the refusals above come from the
  // outer text alone.
  ASSERT_TRUE(verify_signature(bytes, base64(signature), pubkey));
  const auto bad_key = verify_signature(bytes, base64(signature), "");
  ASSERT_FALSE(bad_key);
  EXPECT_EQ(bad_key.error().kind, ErrorKind::Config);
}

}  // namespace
}  // namespace platform::updater
