#include "core/summaries/split_distances.h"

#include <algorithm>
#include <cstddef>

namespace dendrokit {

namespace {

// A clade is a bit of the trees' bitsets when at least one tree in this
// many holds it: a bit costs every pair a 64th of a word, a list the pairs
// it joins, each a write at a scattered place.
constexpr std::uint64_t trees_per_shared_bit = 32;

// Where the distance of trees i and j lies among the answers.
struct PairPlaces {
  std::uint32_t trees;
  std::uint32_t rows;
  bool all_pairs;

  // Every pair i > j, in R's order: column j holds trees - j - 1 pairs.
  std::size_t place(std::uint32_t i, std::uint32_t j) const {
    if (all_pairs) {
      return static_cast<std::size_t>(j) * trees - static_cast<std::size_t>(j) * (j + 1) / 2 + (i - j - 1);
    }
    return i + static_cast<std::size_t>(rows) * (j - rows);
  }
};

// The set bits of a word, by adding neighbouring counts: the builtin needs
// an instruction that R's default flags do not let the compiler use, and
// calls a library routine several times slower than this.
inline std::uint32_t set_bits(std::uint64_t word) {
  word = word - ((word >> 1) & 0x5555555555555555ull);
  word = (word & 0x3333333333333333ull) + ((word >> 2) & 0x3333333333333333ull);
  word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<std::uint32_t>((word * 0x0101010101010101ull) >> 56);
}

}  // namespace

void TreeClades::add(std::vector<std::uint32_t> tree_entries) {
  std::sort(tree_entries.begin(), tree_entries.end());
  tree_entries.erase(std::unique(tree_entries.begin(), tree_entries.end()), tree_entries.end());
  entries.insert(entries.end(), tree_entries.begin(), tree_entries.end());
  first.push_back(static_cast<std::uint32_t>(entries.size()));
}

void clade_distances(const CladeTable& table, const TreeClades& clades, std::uint32_t rows, bool normalized,
                     double* distances, InterruptCountdown& work) {
  const std::uint32_t trees = clades.tree_count();
  const PairPlaces places{trees, rows, rows == 0 || rows >= trees};

  // The clades two trees or more hold: bits, or lists of their trees.
  std::vector<std::uint32_t> held(table.entry_count(), 0);
  for (const std::uint32_t entry : clades.entries) ++held[entry];
  std::vector<std::uint32_t> bit_of(table.entry_count(), CladeTable::none);
  std::vector<std::uint32_t> list_start(table.entry_count() + 1, 0);
  std::uint32_t bits = 0;
  for (std::uint32_t entry = 0; entry < table.entry_count(); ++entry) {
    const std::uint64_t holders = held[entry];
    if (holders >= 2 && holders * trees_per_shared_bit >= trees) {
      bit_of[entry] = bits++;
    } else if (holders >= 2) {
      list_start[entry + 1] = static_cast<std::uint32_t>(holders);
    }
  }
  for (std::uint32_t entry = 0; entry < table.entry_count(); ++entry) list_start[entry + 1] += list_start[entry];
  const std::size_t words = (bits + 63) / 64;
  std::vector<std::uint64_t> bitsets(words * trees, 0);
  std::vector<std::uint32_t> holders(list_start.back());
  std::vector<std::uint32_t> filled(list_start.begin(), list_start.end() - 1);
  for (std::uint32_t tree = 0; tree < trees; ++tree) {
    for (std::uint32_t at = clades.first[tree]; at < clades.first[tree + 1]; ++at) {
      const std::uint32_t entry = clades.entries[at];
      if (bit_of[entry] != CladeTable::none) {
        bitsets[tree * words + bit_of[entry] / 64] |= std::uint64_t(1) << (bit_of[entry] % 64);
      } else if (list_start[entry + 1] > list_start[entry]) {
        holders[filled[entry]++] = tree;
      }
    }
  }

  // Each pair: the clades of both, less twice the bits both set.
  const auto pair_distance = [&](std::uint32_t i, std::uint32_t j) {
    const std::uint64_t* a = bitsets.data() + static_cast<std::size_t>(i) * words;
    const std::uint64_t* b = bitsets.data() + static_cast<std::size_t>(j) * words;
    std::uint32_t shared = 0;
    for (std::size_t word = 0; word < words; ++word) shared += set_bits(a[word] & b[word]);
    return static_cast<double>(clades.size(i)) + clades.size(j) - 2.0 * shared;
  };
  std::size_t place = 0;
  if (places.all_pairs) {
    for (std::uint32_t j = 0; j < trees; ++j) {
      for (std::uint32_t i = j + 1; i < trees; ++i) distances[place++] = pair_distance(i, j);
      work.add((trees - j) * (words + 1));
    }
  } else {
    for (std::uint32_t j = rows; j < trees; ++j) {
      for (std::uint32_t i = 0; i < rows; ++i) distances[place++] = pair_distance(i, j);
      work.add(rows * (words + 1));
    }
  }

  // Then the clades held by lists of trees, pair by pair of each list.
  for (std::uint32_t entry = 0; entry < table.entry_count(); ++entry) {
    const std::uint32_t* first = holders.data() + list_start[entry];
    const std::uint32_t* end = holders.data() + list_start[entry + 1];
    for (const std::uint32_t* later = first; later != end; ++later) {
      for (const std::uint32_t* earlier = first; earlier != later; ++earlier) {
        if (places.all_pairs) {
          distances[places.place(*later, *earlier)] -= 2;
        } else if (*earlier < rows && *later >= rows) {
          distances[places.place(*earlier, *later)] -= 2;
        }
      }
      work.add(static_cast<std::size_t>(later - first) + 1);
    }
  }

  if (!normalized) return;
  place = 0;
  const auto normalize = [&](std::uint32_t i, std::uint32_t j) {
    distances[place] /= static_cast<double>(clades.size(i)) + clades.size(j);
    ++place;
  };
  if (places.all_pairs) {
    for (std::uint32_t j = 0; j < trees; ++j) {
      for (std::uint32_t i = j + 1; i < trees; ++i) normalize(i, j);
    }
  } else {
    for (std::uint32_t j = rows; j < trees; ++j) {
      for (std::uint32_t i = 0; i < rows; ++i) normalize(i, j);
    }
  }
}

}  // namespace dendrokit
