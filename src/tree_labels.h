#ifndef DENDROKIT_TREE_LABELS_H
#define DENDROKIT_TREE_LABELS_H

// The labels of a phylo object's nodes and the lookup from a label to its
// node's id, built once per tree index and kept by its R object.
//
// Ids are ape's: tips from 1 in the order of the tip labels, then the inner
// nodes in the order of the node labels. A label names the tip it labels;
// failing that, the one inner node it labels. A label shared by two tips,
// or by two inner nodes and no tip, is ambiguous. NA and "" label nothing.
#include <Rcpp.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <string>

namespace dendrokit {

class LabelTable {
public:
  // Labels are character vectors (or NULL), kept alive by the caller for
  // as long as the table: the lookup is keyed by their strings' addresses.
  LabelTable(SEXP tip_labels, SEXP node_labels);

  enum class Match { found, unknown, ambiguous };
  Match find(SEXP label, int& id) const;

private:
  static constexpr int ambiguous = 0;

  // R keeps one copy of each string per encoding, so an address names a
  // label; only a string that differs from the label in its encoding alone
  // needs its text compared, through the map by UTF-8 text, which holds the
  // labels that are not ASCII.
  boost::unordered_flat_map<SEXP, int> by_address;
  boost::unordered_flat_map<std::string, int> by_utf8_text;
  int tip_count = 0;

  void resolve_by_utf8_text(SEXP tip_labels, SEXP node_labels);
  // The entry of a label met again: a tip stays ahead of an inner node;
  // two of a kind, or an ambiguous one, make it ambiguous.
  int merged(int held, int added) const;
};

// An external pointer owning the table of these labels (each NULL or a
// character vector, anything else refused), tagged as a label table, with
// the labels as its protected value.
SEXP rcpp_buildLabelTable(SEXP tip_labels, SEXP node_labels);

// The ids of a character vector (dim kept; anything else is refused, before
// the table): NA is the NA id, a label its node's id when `table` is not
// NULL, other text the whole number it spells. A `table` that is not NULL
// must be a live label table; any other value is refused.
// Text that is none of these gives, instead of the ids, a list of the first
// five such positions (counted from 1), whether each is ambiguous, and their
// total count.
SEXP rcpp_matchTextIds(SEXP table, SEXP texts);

}  // namespace dendrokit

#endif
