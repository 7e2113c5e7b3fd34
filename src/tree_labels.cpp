#include "tree_labels.h"

#include "errors.h"
#include "id_conversion.h"
#include "interrupts.h"

#include <R_ext/Memory.h>

#include <cstddef>
#include <vector>

namespace dendrokit {

constexpr int LabelTable::Entry::ambiguous;

namespace {

typedef Rcpp::XPtr<LabelTable> LabelTableHandle;

// The tag that marks an external pointer as a label table: every other
// external pointer, a tree handle included, would otherwise be read as one.
SEXP label_table_tag() {
  static SEXP tag = Rf_install("dendrokit_label_table");
  return tag;
}

const LabelTable* open_label_table(SEXP table) {
  if (TYPEOF(table) != EXTPTRSXP || R_ExternalPtrTag(table) != label_table_tag()) stop_not_a_label_table();
  return LabelTableHandle(table).checked_get();
}

// Labels as the table reads them: a character vector, or NULL for none.
void check_labels(SEXP labels) {
  if (!Rf_isNull(labels) && TYPEOF(labels) != STRSXP) stop_not_text(Rf_type2char(TYPEOF(labels)));
}

bool names_something(SEXP label) { return label != NA_STRING && label != R_BlankString && LENGTH(label) > 0; }

bool is_ascii(SEXP label) {
  for (const char* byte = CHAR(label); *byte != '\0'; ++byte) {
    if (static_cast<unsigned char>(*byte) > 127) return false;
  }
  return true;
}

// Strings marked as bytes have no text to translate; R refuses to.
bool has_utf8_text(SEXP label) { return Rf_getCharCE(label) != CE_BYTES && !is_ascii(label); }

// R's translation may allocate on R's stack of transient memory and may
// raise an R error, so it runs where a jump becomes a C++ exception, and
// the memory is given back at once.
std::string utf8_text(SEXP label) {
  std::string text;
  Rcpp::unwindProtect([&]() -> SEXP {
    const void* transient = vmaxget();
    text = Rf_translateCharUTF8(label);
    vmaxset(transient);
    return R_NilValue;
  });
  return text;
}

R_xlen_t length_of(SEXP labels) { return Rf_isNull(labels) ? 0 : XLENGTH(labels); }

}  // namespace

LabelTable::LabelTable(SEXP tip_labels, SEXP node_labels) {
  const R_xlen_t tips = length_of(tip_labels);
  const R_xlen_t nodes = length_of(node_labels);
  by_address.reserve(static_cast<std::size_t>(tips + nodes));
  InterruptCountdown work;
  bool any_utf8_text = false;
  const auto add = [&](SEXP label, int id, bool tip) {
    if (!names_something(label)) return;
    Entry added;
    (tip ? added.tip : added.node) = id;
    by_address[label].merge(added);
    any_utf8_text = any_utf8_text || has_utf8_text(label);
    work.step();
  };
  for (R_xlen_t tip = 0; tip < tips; ++tip) add(STRING_ELT(tip_labels, tip), static_cast<int>(tip + 1), true);
  for (R_xlen_t node = 0; node < nodes; ++node) {
    add(STRING_ELT(node_labels, node), static_cast<int>(tips + node + 1), false);
  }
  if (any_utf8_text) resolve_by_utf8_text(tip_labels, node_labels);
}

// The same text in two encodings is one label: the entries of all its
// strings become the one its text resolves to, with tips still first.
void LabelTable::resolve_by_utf8_text(SEXP tip_labels, SEXP node_labels) {
  std::vector<std::pair<SEXP, std::string>> texts;
  for (SEXP labels : {tip_labels, node_labels}) {
    const R_xlen_t length = length_of(labels);
    for (R_xlen_t position = 0; position < length; ++position) {
      const SEXP label = STRING_ELT(labels, position);
      if (names_something(label) && has_utf8_text(label)) texts.emplace_back(label, utf8_text(label));
    }
  }
  // A string met twice brings the entry it already has, which merges into
  // itself unchanged.
  for (const auto& text : texts) by_utf8_text[text.second].merge(by_address.find(text.first)->second);
  for (const auto& text : texts) by_address[text.first] = by_utf8_text.find(text.second)->second;
}

LabelTable::Match LabelTable::find(SEXP label, int& id) const {
  const auto entry = by_address.find(label);
  Entry names;
  if (entry != by_address.end()) {
    names = entry->second;
  } else if (!by_utf8_text.empty() && has_utf8_text(label)) {
    const auto text_entry = by_utf8_text.find(utf8_text(label));
    if (text_entry == by_utf8_text.end()) return Match::unknown;
    names = text_entry->second;
  } else {
    return Match::unknown;
  }
  const int found = names.tip != 0 ? names.tip : names.node;
  if (found == Entry::ambiguous) return Match::ambiguous;
  id = found;
  return Match::found;
}

SEXP rcpp_buildLabelTable(SEXP tip_labels, SEXP node_labels) {
  check_labels(node_labels);
  check_labels(tip_labels);
  Rcpp::List labels = Rcpp::List::create(tip_labels, node_labels);
  return LabelTableHandle(new LabelTable(tip_labels, node_labels), true, label_table_tag(), labels);
}

SEXP rcpp_matchTextIds(SEXP table, SEXP texts) {
  if (TYPEOF(texts) != STRSXP) stop_not_text(Rf_type2char(TYPEOF(texts)));
  const LabelTable* labels = Rf_isNull(table) ? nullptr : open_label_table(table);
  const R_xlen_t length = XLENGTH(texts);
  Rcpp::IntegerVector ids(Rcpp::no_init(length));
  int* out = ids.begin();
  static constexpr std::size_t failures_shown = 5;
  std::vector<double> failed_positions;
  std::vector<int> failed_ambiguous;
  double failure_count = 0;
  InterruptCountdown work;
  for (R_xlen_t position = 0; position < length; ++position) {
    const SEXP text = STRING_ELT(texts, position);
    work.step();
    if (text == NA_STRING) {
      out[position] = NA_INTEGER;
      continue;
    }
    const LabelTable::Match match = labels ? labels->find(text, out[position]) : LabelTable::Match::unknown;
    if (match == LabelTable::Match::found) continue;
    if (match == LabelTable::Match::unknown && parse_whole_id(CHAR(text), out[position])) continue;
    ++failure_count;
    if (failed_positions.size() < failures_shown) {
      failed_positions.push_back(static_cast<double>(position) + 1);
      failed_ambiguous.push_back(match == LabelTable::Match::ambiguous);
    }
  }
  if (failure_count > 0) {
    return Rcpp::List::create(Rcpp::Named("position") = Rcpp::wrap(failed_positions),
                              Rcpp::Named("ambiguous") = Rcpp::LogicalVector(failed_ambiguous.begin(),
                                                                             failed_ambiguous.end()),
                              Rcpp::Named("count") = failure_count);
  }
  Rf_setAttrib(ids, R_DimSymbol, Rf_getAttrib(texts, R_DimSymbol));
  return ids;
}

}  // namespace dendrokit
