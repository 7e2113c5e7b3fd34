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
  // What one label text names: the tip it labels and the inner node it
  // labels, each 0 for none or `ambiguous` for several. A tip wins over the
  // inner nodes, whatever they are; kept apart until the lookup so that
  // merging the same text met in several encodings loses nothing.
  struct Entry {
    static constexpr int ambiguous = -1;
    int tip = 0;
    int node = 0;

    void merge(const Entry& other) {
      tip = merged(tip, other.tip);
      node = merged(node, other.node);
    }
    static int merged(int held, int added) { return held == 0 ? added : added == 0 || added == held ? held : ambiguous; }
  };

  // R keeps one copy of each string per encoding, so an address names a
  // label; only a string that differs from the label in its encoding alone
  // needs its text compared, through the map by UTF-8 text, which holds the
  // labels that are not ASCII.
  boost::unordered_flat_map<SEXP, Entry> by_address;
  boost::unordered_flat_map<std::string, Entry> by_utf8_text;

  void resolve_by_utf8_text(SEXP tip_labels, SEXP node_labels);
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
