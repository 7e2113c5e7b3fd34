#ifndef DENDROKIT_HUGE_PAGES_H
#define DENDROKIT_HUGE_PAGES_H

// Vectors for the large arrays that queries read at random places (a few
// per query, anywhere in tens of megabytes). With the usual 4 KB pages
// nearly every such read also misses the address translation cache, whose
// few thousand entries cover a few megabytes; asking Linux to back the
// array with 2 MB pages, where it allows that (transparent huge pages in
// "madvise" mode or "always"), removes most of those misses. Elsewhere, or
// for small arrays, this is an ordinary allocation.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// Under AddressSanitizer the arrays come from operator new, where it keeps
// guard zones around them: memory mapped here would have none.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DENDROKIT_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(DENDROKIT_ADDRESS_SANITIZER)
#include <sys/mman.h>
#define DENDROKIT_HUGE_PAGES 1
#endif

namespace dendrokit {

template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  static constexpr std::size_t page = std::size_t(1) << 21;
  // Below a page, the rounding up would cost more than it saves.
  static constexpr std::size_t smallest = page;
  static std::size_t rounded_size(std::size_t bytes) { return (bytes + page - 1) / page * page; }

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
#if defined(DENDROKIT_HUGE_PAGES) && defined(MADV_HUGEPAGE)
    if (bytes >= smallest) {
      // Fresh pages from the system, aligned to a huge page by trimming an
      // extra one off the ends: memory that the heap has already touched
      // would stay on small pages.
      const std::size_t rounded = rounded_size(bytes);
      void* mapped = mmap(nullptr, rounded + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) throw std::bad_alloc();
      const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
      const std::uintptr_t aligned = (start + page - 1) / page * page;
      if (aligned > start) munmap(mapped, aligned - start);
      if (aligned + rounded < start + rounded + page) {
        munmap(reinterpret_cast<void*>(aligned + rounded), start + page - aligned);
      }
      madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
      return reinterpret_cast<T*>(aligned);
    }
#endif
    return static_cast<T*>(::operator new(bytes));
  }

  void deallocate(T* memory, [[maybe_unused]] std::size_t count) {
#if defined(DENDROKIT_HUGE_PAGES) && defined(MADV_HUGEPAGE)
    const std::size_t bytes = count * sizeof(T);
    if (bytes >= smallest) {
      munmap(memory, rounded_size(bytes));
      return;
    }
#endif
    ::operator delete(memory);
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const HugePageAllocator<U>&) const { return false; }
};

// A vector whose storage, once large, lies on huge pages where the system
// gives them.
template <typename T>
using LargeVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace dendrokit

#endif
