#pragma once

// The web interface compiled into the program: every file of the interface
// build as one raw Brotli stream, with the policy hashes of its scripts.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arkvel_lib::config {

// One file: its stream lies at data + offset; its inline-script hashes are
// page_hashes[hash_begin, hash_begin + hash_count).
struct EmbeddedEntry {
  std::string_view key;  // "/" + path within the interface build
  std::size_t offset;
  std::size_t stored_size;
  std::size_t expanded_size;
  std::size_t hash_begin;
  std::size_t hash_count;
};

// The read-only tables the build generates (tools/embed/embed.mjs); entries
// are sorted by key in byte order.
struct EmbeddedTable {
  const unsigned char* data = nullptr;
  std::span<const EmbeddedEntry> entries;
  std::span<const std::string_view> global_hashes;  // one per script file
  std::span<const std::string_view> page_hashes;
};

struct EmbeddedFiles {
  EmbeddedTable table;

  // The expanded bytes of the file, or nothing when the key is absent or its
  // stream does not decode to exactly the recorded size.
  std::optional<std::string> get(std::string_view key) const;

  // The hashes of every script file followed by the inline-script hashes of
  // the page (none of its own for a key that is not a page).
  std::vector<std::string_view> hashes(std::string_view key) const;

  // Every key, sorted.
  std::vector<std::string_view> keys() const;

  const EmbeddedEntry* find(std::string_view key) const;
};

// The interface this program was built with.
EmbeddedFiles embedded_files();

namespace generated {
EmbeddedTable app_table();
}

}  // namespace arkvel_lib::config
