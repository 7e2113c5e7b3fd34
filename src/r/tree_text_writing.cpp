#include "r/tree_text_writing.h"

#include "core/common/refusals.h"
#include "core/edges/edge_list_walk.h"
#include "core/edges/edge_rows_check.h"
#include "core/text/newick_writer.h"
#include "core/text/utf8_text.h"
#include "r/label_vector.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace dendrokit {

namespace {

// The rows of an integer matrix of at least two columns, whose first two
// are the parent and child ids.
std::size_t edge_rows(SEXP edge) {
  const SEXP dims = Rf_getAttrib(edge, R_DimSymbol);
  if (TYPEOF(edge) != INTSXP || TYPEOF(dims) != INTSXP || XLENGTH(dims) != 2 || INTEGER(dims)[1] < 2) {
    stop_routine_argument(std::string("`edge` must be an integer matrix of (parent, child) columns, not a ") +
                          Rf_type2char(TYPEOF(edge)));
  }
  return static_cast<std::size_t>(INTEGER(dims)[0]);
}
// One character vector of labels (or NULL), read from its store when it is
// a label vector that has one, so that writing makes no R string.
class LabelColumn {
public:
  explicit LabelColumn(SEXP labels)
      : strings(labels), stored(Rf_isNull(labels) ? nullptr : stored_labels(labels)),
        elements(stored == nullptr && !Rf_isNull(labels) && !ALTREP(labels) ? STRING_PTR_RO(labels) : nullptr),
        length(Rf_isNull(labels) ? 0 : XLENGTH(labels)) {}
  R_xlen_t size() const { return length; }
  // NA labels nothing. A string read from a vector that is not stored is
  // used before the next R allocation, which might free it; a stored label
  // that is Latin-1 (utf8_text.h) is written as UTF-8, from a copy that
  // lasts until the next label is read.
  std::string_view at(R_xlen_t position) const {
    if (stored != nullptr) {
      const std::string_view text = stored->text(static_cast<std::size_t>(position));
      if (is_utf8(text)) return text;
      converted.clear();
      append_latin1_as_utf8(text, converted);
      return converted;
    }
    const SEXP text = STRING_ELT(strings, position);
    if (text == NA_STRING) return std::string_view();
    return std::string_view(CHAR(text), static_cast<std::size_t>(LENGTH(text)));
  }
  // The label as at() gives it, for labels that R has not made UTF-8: a
  // string that is ASCII, or marked UTF-8 and UTF-8, is that text already;
  // any other is left to R (to convert or refuse), which needs_r() then
  // tells, and labels nothing here.
  std::string_view utf8_at(R_xlen_t position) const {
    const std::string_view text = at(position);
    if (stored != nullptr) return text;
    for (const char byte : text) {
      if (static_cast<unsigned char>(byte) >= 0x80) {
        if (Rf_getCharCE(STRING_ELT(strings, position)) == CE_UTF8 && is_utf8(text)) return text;
        unconverted = true;
        return std::string_view();
      }
    }
    return text;
  }
  bool needs_r() const { return unconverted; }
  // Fetches the string of a label read soon: strings lie anywhere in
  // memory, and labels are read in the tree's order.
  void prefetch(R_xlen_t position) const {
    if (elements != nullptr) __builtin_prefetch(elements[position]);
  }

private:
  SEXP strings;
  const LabelSlice* stored;
  // The strings of a vector that is neither stored nor another ALTREP
  // vector (whose strings may not be made yet).
  const SEXP* elements;
  R_xlen_t length;
  mutable std::string converted;
  mutable bool unconverted = false;
};

// Labels as NewickSource reads them: ids 1..tips the tip labels, then the
// node labels; NA and ids beyond both label nothing.
class LabelledEdges : public NewickSource {
public:
  LabelledEdges(SEXP tip_labels, SEXP node_labels) : tips(tip_labels), nodes(node_labels) {}
  std::string_view label(int id) const override {
    if (id >= 1 && id <= tips.size()) return tips.at(id - 1);
    if (id > tips.size() && id - tips.size() <= nodes.size()) return nodes.at(id - tips.size() - 1);
    return std::string_view();
  }

private:
  const LabelColumn tips;
  const LabelColumn nodes;
};

// Labels of a tree in ape's numbering, as the writer of pre-order rows
// reads them: the tip labels when there is one per tip, else each tip's id;
// the node labels when there is one per inner node, else none.
class ApeNumberedLabels : public NewickSource {
public:
  ApeNumberedLabels(SEXP tip_labels, SEXP node_labels, std::size_t tip_count, std::size_t node_count)
      : tips(tip_labels), nodes(node_labels), tip_count(tip_count),
        tips_labelled(static_cast<std::size_t>(tips.size()) == tip_count),
        nodes_labelled(static_cast<std::size_t>(nodes.size()) == node_count) {}
  std::string_view label(int id) const override {
    const std::size_t position = static_cast<std::size_t>(id) - 1;
    if (position < tip_count) {
      if (tips_labelled) return tips.utf8_at(static_cast<R_xlen_t>(position));
      const std::to_chars_result written = std::to_chars(number, number + sizeof number, id);
      return std::string_view(number, static_cast<std::size_t>(written.ptr - number));
    }
    if (nodes_labelled) return nodes.utf8_at(static_cast<R_xlen_t>(position - tip_count));
    return std::string_view();
  }
  void prefetch(int id) const override {
    const std::size_t position = static_cast<std::size_t>(id) - 1;
    if (position < tip_count) {
      if (tips_labelled) tips.prefetch(static_cast<R_xlen_t>(position));
    } else if (nodes_labelled) {
      nodes.prefetch(static_cast<R_xlen_t>(position - tip_count));
    }
  }
  // Whether a label is to be made UTF-8 by R (LabelColumn::utf8_at).
  bool needs_r() const { return tips.needs_r() || nodes.needs_r(); }

private:
  const LabelColumn tips;
  const LabelColumn nodes;
  const std::size_t tip_count;
  const bool tips_labelled;
  const bool nodes_labelled;
  mutable char number[16];
};

// The checks of the fields that both writers take alike, in their order.
void check_written_fields(SEXP node_labels, SEXP edge_lengths, SEXP root_length) {
  if (!Rf_isNull(root_length) && !(TYPEOF(root_length) == REALSXP && XLENGTH(root_length) == 1)) {
    stop_routine_argument("`root_length` must be NULL or one number");
  }
  if (!Rf_isNull(edge_lengths) && TYPEOF(edge_lengths) != REALSXP) {
    stop_routine_argument("`edge_lengths` must be NULL or one number per edge row");
  }
  if (!Rf_isNull(node_labels) && TYPEOF(node_labels) != STRSXP) {
    stop_routine_argument("`node_labels` must be NULL or text");
  }
}

void check_length_count(SEXP edge_lengths, std::size_t rows) {
  if (!Rf_isNull(edge_lengths) && static_cast<std::size_t>(XLENGTH(edge_lengths)) != rows) {
    stop_routine_argument("`edge_lengths` must be NULL or one number per edge row");
  }
}

// A checked root length; NaN for none.
double root_length_of(SEXP root_length) { return Rf_isNull(root_length) ? NAN : REAL(root_length)[0]; }

SEXP raw_of(const std::string& text) {
  SEXP bytes = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(text.size()));
  if (!text.empty()) std::memcpy(RAW(bytes), text.data(), text.size());
  return bytes;
}

}  // namespace

SEXP rcpp_orderRowsInPreorder(SEXP edge, SEXP root) {
  if (TYPEOF(root) != INTSXP || XLENGTH(root) != 1) stop_routine_argument("`root` must be one integer id");
  const std::size_t rows = edge_rows(edge);
  const int* parents = INTEGER(edge);
  const int* children = parents + rows;
  const int root_id = INTEGER(root)[0];
  InterruptCountdown work;
  const EdgeListTree tree(parents, children, rows, work);
  struct Collector {
    std::vector<int> order;
    void child(std::uint32_t row, bool, bool) { order.push_back(static_cast<int>(row) + 1); }
    void close(std::uint32_t) {}
  } collector;
  // A root that is the child of no row, and ids that are the child of one
  // row at most: the walk then reaches each row once at most, and the rows
  // form a tree when it reaches them all.
  if (!tree.has_repeated_child() && tree.row_into(root_id) == EdgeListTree::none) {
    collector.order.reserve(rows);
    if (tree.walk(root_id, collector, work) == rows) {
      return Rcpp::IntegerVector(collector.order.begin(), collector.order.end());
    }
  }
  check_rows_form_tree(tree, parents, children, rows, root_id, work);
  // check_rows_form_tree names a fault of every list that is no tree, and
  // a list without rows walks none.
  return Rcpp::IntegerVector(0);
}

SEXP rcpp_writeNewick(SEXP edge, SEXP start, SEXP tip_labels, SEXP node_labels, SEXP edge_lengths,
                      SEXP root_length) {
  check_written_fields(node_labels, edge_lengths, root_length);
  if (TYPEOF(tip_labels) != STRSXP) stop_routine_argument("`tip_labels` must be text");
  if (TYPEOF(start) != INTSXP || XLENGTH(start) != 1) stop_routine_argument("`start` must be one integer id");
  const std::size_t rows = edge_rows(edge);
  check_length_count(edge_lengths, rows);
  const int* parents = INTEGER(edge);
  LabelledEdges source(tip_labels, node_labels);
  source.children = parents + rows;
  source.lengths = Rf_isNull(edge_lengths) ? nullptr : REAL(edge_lengths);
  InterruptCountdown work;
  const EdgeListTree tree(parents, source.children, rows, work);
  const int start_id = INTEGER(start)[0];
  // The subtree is written as the tree below `start`: an id that is the
  // child of two rows, or a cycle back to `start`, is named as such.
  if (tree.has_repeated_child()) check_rows_form_tree(tree, parents, source.children, rows, start_id, work);
  std::string text;
  text.reserve(rows * 16 + 16);
  if (write_newick(tree, source, start_id, root_length_of(root_length), text, work) == EdgeListTree::overrun) {
    check_rows_form_tree(tree, parents, source.children, rows, start_id, work);
  }
  return raw_of(text);
}

SEXP rcpp_writeTreeNewick(SEXP edge, SEXP root, SEXP tip_labels, SEXP node_labels, SEXP edge_lengths,
                          SEXP root_length) {
  check_written_fields(node_labels, edge_lengths, root_length);
  if (!Rf_isNull(tip_labels) && TYPEOF(tip_labels) != STRSXP) {
    stop_routine_argument("`tip_labels` must be NULL or text");
  }
  if (TYPEOF(root) != INTSXP || XLENGTH(root) != 1) stop_routine_argument("`root` must be one integer id");
  const std::size_t rows = edge_rows(edge);
  check_length_count(edge_lengths, rows);
  const int* parents = INTEGER(edge);
  const int* children = parents + rows;
  const int root_id = INTEGER(root)[0];
  InterruptCountdown work;
  const std::size_t tips = preorder_tip_count(parents, children, rows, root_id, work);
  if (tips == 0) return R_NilValue;
  ApeNumberedLabels source(tip_labels, node_labels, tips, rows + 1 - tips);
  source.children = children;
  source.lengths = Rf_isNull(edge_lengths) ? nullptr : REAL(edge_lengths);
  std::string text;
  text.reserve(rows * 24 + 64);
  write_preorder_newick(parents, rows, source, root_id, root_length_of(root_length), text, work);
  // A text longer than an R string holds goes the other way, where R refuses it.
  if (source.needs_r() || text.size() > static_cast<std::size_t>(INT_MAX)) return R_NilValue;
  return Rcpp::unwindProtect([&]() -> SEXP {
    return Rf_ScalarString(Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8));
  });
}

}  // namespace dendrokit
