#include "r/tree_labels.h"

#include "core/common/errors.h"
#include "r/id_conversion.h"
#include "core/common/interrupts.h"
#include "r/label_vector.h"

#include <R_ext/Memory.h>

#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

namespace dendrokit {

namespace {

typedef Rcpp::XPtr<LabelTable> LabelTableHandle;

// The tag that marks an external pointer as a label table: every other
// external pointer, a tree handle included, would otherwise be read as one.
SEXP label_table_tag() {
  static SEXP tag = Rf_install("dendrokit_label_table");
  return tag;
}

LabelTable* open_label_table(SEXP table) {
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

LabelSlice slice_of(SEXP labels) {
  const LabelSlice* stored = Rf_isNull(labels) ? nullptr : stored_labels(labels);
  return stored != nullptr ? *stored : LabelSlice();
}

// A character vector whose elements keep their addresses while the call
// reads them: the strings of an ALTREP vector may be made anew at each
// read, so they are copied into a plain vector first.
SEXP with_lasting_strings(SEXP texts) {
  if (!ALTREP(texts)) return texts;
  return Rcpp::unwindProtect([&]() -> SEXP {
    const R_xlen_t length = XLENGTH(texts);
    SEXP copy = PROTECT(Rf_allocVector(STRSXP, length));
    for (R_xlen_t position = 0; position < length; ++position) SET_STRING_ELT(copy, position, STRING_ELT(texts, position));
    UNPROTECT(1);
    return copy;
  });
}

}  // namespace

LabelTable::Match LabelTable::match_of(const LabelEntry& entry, int& id) {
  const int found = entry.id();
  if (found == 0) return Match::unknown;
  if (found == LabelEntry::ambiguous) return Match::ambiguous;
  id = found;
  return Match::found;
}

StringLabelTable::StringLabelTable(SEXP tip_labels, SEXP node_labels) : LabelTable(tip_labels, node_labels) {
  // The table keys the strings' addresses, which must last as the labels do.
  for (SEXP labels : {tip_labels, node_labels}) {
    if (!Rf_isNull(labels)) Rcpp::unwindProtect([&]() { return make_label_strings(labels); });
  }
  const R_xlen_t tips = length_of(tip_labels);
  const R_xlen_t nodes = length_of(node_labels);
  by_address.reserve(static_cast<std::size_t>(tips + nodes));
  InterruptCountdown work;
  bool any_utf8_text = false;
  const auto add = [&](SEXP label, int id, bool tip) {
    if (!names_something(label)) return;
    by_address[label].merge(LabelEntry::of(id, tip));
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
void StringLabelTable::resolve_by_utf8_text(SEXP tip_labels, SEXP node_labels) {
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

LabelTable::Match StringLabelTable::find(SEXP label, int& id) const {
  const auto entry = by_address.find(label);
  if (entry != by_address.end()) return match_of(entry->second, id);
  if (by_utf8_text.empty() || !has_utf8_text(label)) return Match::unknown;
  const auto text_entry = by_utf8_text.find(utf8_text(label));
  return text_entry == by_utf8_text.end() ? Match::unknown : match_of(text_entry->second, id);
}

StoredLabelTable::StoredLabelTable(SEXP tip_labels, SEXP node_labels)
    : LabelTable(tip_labels, node_labels), search(slice_of(tip_labels), slice_of(node_labels)) {}

// The texts of the call, each once: ASCII text by its bytes, which only
// ASCII labels can match; other text by its UTF-8 text, unless its bytes
// are marked as bytes, which have none and so match no stored label (whose
// strings are marked UTF-8 or Latin-1).
void StoredLabelTable::prepare(SEXP texts) {
  if (strings) return strings->prepare(texts);
  asked.clear();
  std::vector<SEXP> distinct;
  std::vector<std::string_view> keys;
  std::deque<std::string> utf8_keys;
  bool utf8_checked = false;
  InterruptCountdown work;
  const R_xlen_t length = XLENGTH(texts);
  for (R_xlen_t position = 0; position < length; ++position) {
    work.step();
    const SEXP text = STRING_ELT(texts, position);
    if (text == NA_STRING || !asked.try_emplace(text).second) continue;
    if (is_ascii(text)) {
      keys.emplace_back(CHAR(text), static_cast<std::size_t>(LENGTH(text)));
    } else if (!has_utf8_text(text)) {
      continue;
    } else {
      if (!utf8_checked && !search.labels_are_utf8()) {
        strings.reset(new StringLabelTable(labels[0], labels[1]));
        return strings->prepare(texts);
      }
      utf8_checked = true;
      utf8_keys.push_back(utf8_text(text));
      keys.emplace_back(utf8_keys.back());
    }
    distinct.push_back(text);
  }
  std::vector<LabelEntry> entries;
  search.find(keys, entries, work);
  for (std::size_t text = 0; text < distinct.size(); ++text) asked[distinct[text]] = entries[text];
}

LabelTable::Match StoredLabelTable::find(SEXP label, int& id) const {
  if (strings) return strings->find(label, id);
  const auto entry = asked.find(label);
  return entry == asked.end() ? Match::unknown : match_of(entry->second, id);
}

SEXP rcpp_buildLabelTable(SEXP tip_labels, SEXP node_labels) {
  check_labels(node_labels);
  check_labels(tip_labels);
  const auto stored_or_none = [](SEXP labels) { return Rf_isNull(labels) || stored_labels(labels) != nullptr; };
  LabelTable* table = nullptr;
  if (stored_or_none(tip_labels) && stored_or_none(node_labels) && !(Rf_isNull(tip_labels) && Rf_isNull(node_labels))) {
    table = new StoredLabelTable(tip_labels, node_labels);
  } else {
    table = new StringLabelTable(tip_labels, node_labels);
  }
  return LabelTableHandle(table, true, label_table_tag(), R_NilValue);
}

SEXP rcpp_matchTextIds(SEXP table, SEXP texts_given) {
  if (TYPEOF(texts_given) != STRSXP) stop_not_text(Rf_type2char(TYPEOF(texts_given)));
  LabelTable* labels = Rf_isNull(table) ? nullptr : open_label_table(table);
  const Rcpp::RObject lasting(with_lasting_strings(texts_given));
  const SEXP texts = lasting;
  if (labels) labels->prepare(texts);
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
  Rf_setAttrib(ids, R_DimSymbol, Rf_getAttrib(texts_given, R_DimSymbol));
  return ids;
}

}  // namespace dendrokit
