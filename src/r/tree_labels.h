#ifndef DENDROKIT_TREE_LABELS_H
#define DENDROKIT_TREE_LABELS_H

// The lookup from a label to its node's id, built once per tree index and
// kept by its R object, over the labels it keeps: R strings (an index of a
// phylo object), or label vectors over a store (a read tree; see
// label_vector.h), which are looked up by their bytes without making R
// strings of them.
//
// Ids and what a label names are as label_search.h says; NA labels nothing,
// like "". A text names what the same text in another encoding names.
#include <Rcpp.h>

#include "core/labels/label_search.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <memory>
#include <string>

namespace dendrokit {

class LabelTable {
public:
  enum class Match { found, unknown, ambiguous };
  virtual ~LabelTable() = default;
  // Readies the table for the texts of one call (a character vector), which
  // find() then takes one by one.
  virtual void prepare(SEXP texts) = 0;
  virtual Match find(SEXP text, int& id) const = 0;

protected:
  LabelTable(SEXP tip_labels, SEXP node_labels) : labels(Rcpp::List::create(tip_labels, node_labels)) {}
  static Match match_of(const LabelEntry& entry, int& id);

  // The labels, kept alive by the table itself rather than by the protected
  // value of its external pointer, which serialize() would write out again
  // beside the index's own labels.
  const Rcpp::List labels;
};

// The table of labels that are R strings.
class StringLabelTable : public LabelTable {
public:
  // Labels are character vectors (or NULL): the lookup is keyed by their
  // strings' addresses.
  StringLabelTable(SEXP tip_labels, SEXP node_labels);
  void prepare(SEXP) override {}
  Match find(SEXP label, int& id) const override;

private:
  // R keeps one copy of each string per encoding, so an address names a
  // label; only a string that differs from the label in its encoding alone
  // needs its text compared, through the map by UTF-8 text, which holds the
  // labels that are not ASCII.
  boost::unordered_flat_map<SEXP, LabelEntry> by_address;
  boost::unordered_flat_map<std::string, LabelEntry> by_utf8_text;

  void resolve_by_utf8_text(SEXP tip_labels, SEXP node_labels);
};

// The table of labels kept in stores: the texts asked for are looked up by
// their bytes, or by their UTF-8 text when they are not ASCII, which is the
// stored bytes' own where every label is UTF-8. Otherwise (a store with a
// Latin-1 label) a text that is not ASCII is looked up among the labels made
// into R strings, by a StringLabelTable, so that every answer is the one
// that the labels' strings give.
class StoredLabelTable : public LabelTable {
public:
  // Label vectors (label_vector.h) or NULL.
  StoredLabelTable(SEXP tip_labels, SEXP node_labels);
  void prepare(SEXP texts) override;
  Match find(SEXP label, int& id) const override;

private:
  StoredLabelSearch search;
  // The entries of the distinct texts of the current call, by address.
  boost::unordered_flat_map<SEXP, LabelEntry> asked;
  std::unique_ptr<StringLabelTable> strings;
};

// An external pointer owning the table of these labels (each NULL or a
// character vector, anything else refused), tagged as a label table. Labels
// that are all label vectors over stores whose strings have not been open
// to change get a StoredLabelTable, any others a StringLabelTable.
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
