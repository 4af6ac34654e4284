/*
 * Looks up and unpacks the interface files that are compiled into the program. EmbeddedFiles is a
 * thin view over generated tables: find() locates an entry by binary search, get() hands that
 * entry's slice of the data block to expand(), and hashes() uses the same entry to select a page's
 * script hashes. Nothing is cached, so each get() decodes the stream again and returns a string of
 * its own.
 */
#include "config/embedded_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace arkvel_lib::config {

namespace {

struct DecoderDelete {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Expands one raw stream into exactly `size` bytes; a stream that fails, ends
// early, runs longer or leaves input unread answers nothing.
std::optional<std::string> expand(const unsigned char* stream, std::size_t stored, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, DecoderDelete> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::string out(size, '\0');
  const std::uint8_t* next_in = stream;
  std::size_t available_in = stored;
  auto* next_out = reinterpret_cast<std::uint8_t*>(out.data());
  std::size_t available_out = size;
  const BrotliDecoderResult result =
      BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out != 0) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

const EmbeddedEntry* EmbeddedFiles::find(std::string_view key) const {
  // Depends on the table's byte order; an entry out of place could be missed although it is there.
  // The result points into the table, not into this object.
  const auto it = std::ranges::lower_bound(table.entries, key, {}, &EmbeddedEntry::key);
  if (it == table.entries.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::string> EmbeddedFiles::get(std::string_view key) const {
  const EmbeddedEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  return expand(table.data + entry->offset, entry->stored_size, entry->expanded_size);
}

std::vector<std::string_view> EmbeddedFiles::hashes(std::string_view key) const {
  std::vector<std::string_view> out(table.global_hashes.begin(), table.global_hashes.end());
  if (const EmbeddedEntry* entry = find(key)) {
    // With hash_begin 3 and hash_count 2 this takes page_hashes[3] and page_hashes[4]; a count of
    // 0 adds nothing.
    const auto own = table.page_hashes.subspan(entry->hash_begin, entry->hash_count);
    out.insert(out.end(), own.begin(), own.end());
  }
  return out;
}

std::vector<std::string_view> EmbeddedFiles::keys() const {
  std::vector<std::string_view> out;
  out.reserve(table.entries.size());
  for (const EmbeddedEntry& entry : table.entries) out.push_back(entry.key);
  return out;
}

EmbeddedFiles embedded_files() { return EmbeddedFiles{generated::app_table()}; }

}  // namespace arkvel_lib::config
