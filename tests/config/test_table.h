#pragma once

// Small hand-made tables of embedded files for tests: each file is compressed
// here, and a stream can be spoilt or given a wrong size on purpose.

#include "config/embedded_files.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace arkvel_lib::config::testing {

inline std::string brotli(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli encoder failed");
  }
  out.resize(size);
  return out;
}

// "'sha256-<base64>'" computed with libsodium, independently of the build's Node code.
inline std::string sha256_source(std::string_view bytes) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char text[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(text, sizeof text, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(text) + "'";
}

struct TestFile {
  std::string key;
  std::string content;
  std::vector<std::string> page_hashes;
  std::string stream;                    // empty: brotli(content)
  std::size_t expanded_size = SIZE_MAX;  // SIZE_MAX: content.size()
};

// Owns everything the table's views point at; give the files sorted by key.
class TestTable {
public:
  TestTable(std::vector<TestFile> files, std::vector<std::string> global_hashes)
      : global_(global_hashes.begin(), global_hashes.end()) {
    for (TestFile& f : files) {
      keys_.push_back(f.key);
      const std::string stream = f.stream.empty() ? brotli(f.content) : f.stream;
      const std::size_t hash_begin = page_.size();
      for (std::string& h : f.page_hashes) page_.push_back(std::move(h));
      entries_.push_back({keys_.back(), data_.size(), stream.size(),
                          f.expanded_size == SIZE_MAX ? f.content.size() : f.expanded_size, hash_begin,
                          page_.size() - hash_begin});
      data_ += stream;
    }
    for (const std::string& h : global_) global_views_.push_back(h);
    for (const std::string& h : page_) page_views_.push_back(h);
  }
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;

  EmbeddedFiles files() const {
    return EmbeddedFiles{{reinterpret_cast<const unsigned char*>(data_.data()), entries_, global_views_, page_views_}};
  }

private:
  std::deque<std::string> keys_;  // a deque keeps the views stable as it grows
  std::string data_;
  std::vector<EmbeddedEntry> entries_;
  std::deque<std::string> global_;
  std::deque<std::string> page_;
  std::vector<std::string_view> global_views_;
  std::vector<std::string_view> page_views_;
};

}  // namespace arkvel_lib::config::testing

namespace arkvel_lib::config::generated {
EmbeddedTable fixture_table();  // the packed fixture interface (tests/config/fixture-dist)
}
