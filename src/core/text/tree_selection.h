#ifndef DENDROKIT_TREE_SELECTION_H
#define DENDROKIT_TREE_SELECTION_H

// Which trees of a text a read keeps: a burn-in of `skip` trees left out,
// then every `thin`-th tree kept, counting from the first after it. The
// readers ask it once per tree, in text order, before reading the tree:
// a tree left out is only scanned for its end (skip_newick_tree), never
// parsed. Without R.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace dendrokit {

class TreeSelection {
public:
  // Every tree.
  TreeSelection() = default;
  // `thin` at least 1.
  TreeSelection(std::size_t skip, std::size_t thin) : skip(skip), thin(thin) {}
  // None: a read that only counts the trees.
  static TreeSelection none() { return TreeSelection(SIZE_MAX, 1); }

  // Whether the next tree, which starts at `at` (or at the blanks before
  // it), is kept; counts it as seen.
  bool take_next(const char* at) {
    if (reached) reached(at);
    const std::size_t number = seen++;
    const bool taken = number >= skip && (number - skip) % thin == 0;
    kept += taken;
    return taken;
  }
  // The trees asked about so far, kept or not.
  std::size_t trees_seen() const { return seen; }
  // The trees kept so far.
  std::size_t trees_kept() const { return kept; }

  // When set, told where each tree starts, before it is read or skipped:
  // the text before it is read through.
  std::function<void(const char* at)> reached;

private:
  std::size_t skip = 0;
  std::size_t thin = 1;
  std::size_t seen = 0;
  std::size_t kept = 0;
};

}  // namespace dendrokit

#endif
