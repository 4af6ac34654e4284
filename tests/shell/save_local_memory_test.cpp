// The byte array of `export_save_local` is read without a JSON value per number: reading a
// 32 MiB array allocates a small multiple of 32 MiB, not the gigabytes a JSON tree would take.
// This program counts every allocation through its own operator new.
#include "shell/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>

namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void note(std::size_t size) {
  std::size_t now = live.fetch_add(size) + size;
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}

}  // namespace

// The replacements below pair operator new with malloc and operator delete with free; g++ sees
// only the free and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  note(::malloc_usable_size(p));
  return p;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  live.fetch_sub(::malloc_usable_size(p));
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

TEST(ExportSaveLocalMemory, ThirtyTwoMebibyteArrayStaysWithinTwiceItsSize) {
  constexpr std::size_t kSize = arkvel_lib::files::kMaxLocalExport;
  std::string text = R"({"fileName":"big.xlsx","bytes":[80,75,3,4)";
  text.reserve(kSize * 4 + 64);
  for (std::size_t i = 4; i < kSize; ++i) {
    text += ',';
    text += std::to_string(i % 256);
  }
  text += "]}";

  const std::size_t before = live.load();
  peak.store(before);
  auto args = arkvel_lib::files::read_local_export_args(text);
  const std::size_t used = peak.load() - before;

  ASSERT_TRUE(args) << args.error().reason;
  EXPECT_EQ(args->size, kSize);
  EXPECT_EQ(args->bytes.size(), kSize);
  EXPECT_EQ(args->bytes[4], 4);
  EXPECT_EQ(args->bytes[kSize - 1], (kSize - 1) % 256);
  EXPECT_LE(used, 2 * kSize) << "peak allocation while reading: " << used << " bytes";
}
