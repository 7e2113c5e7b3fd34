#include "tree_text_routines.h"

#include "edge_list_walk.h"
#include "edge_rows_check.h"
#include "newick_writer.h"
#include "refusals.h"
#include "tree_text_reader.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace dendrokit {

namespace {

const char* type_of(SEXP value) { return Rf_type2char(TYPEOF(value)); }

bool is_flag(SEXP value) { return TYPEOF(value) == LGLSXP && XLENGTH(value) == 1 && LOGICAL(value)[0] != NA_LOGICAL; }

// The rows of an integer matrix of at least two columns, whose first two
// are the parent and child ids.
std::size_t edge_rows(SEXP edge) {
  const SEXP dims = Rf_getAttrib(edge, R_DimSymbol);
  if (TYPEOF(edge) != INTSXP || TYPEOF(dims) != INTSXP || XLENGTH(dims) != 2 || INTEGER(dims)[1] < 2) {
    stop_routine_argument(std::string("`edge` must be an integer matrix of (parent, child) columns, not a ") +
                          type_of(edge));
  }
  return static_cast<std::size_t>(INTEGER(dims)[0]);
}

// Labels and their lengths must fit R's strings.
void check_label_size(const TextSpan& label) {
  if (label.size > static_cast<std::size_t>(INT_MAX)) stop_label_too_long(static_cast<double>(label.size));
}

// Whether the bytes are UTF-8: no stray continuation byte, no overlong form,
// no surrogate, nothing beyond U+10FFFF.
bool is_utf8(const unsigned char* byte, const unsigned char* end) {
  while (byte != end) {
    const unsigned char lead = *byte;
    if (lead < 0x80) {
      ++byte;
      continue;
    }
    std::size_t size;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
      size = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      size = 3;
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      size = 4;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - byte) < size || byte[1] < low || byte[1] > high) return false;
    for (std::size_t next = 2; next < size; ++next) {
      if (byte[next] < 0x80 || byte[next] > 0xbf) return false;
    }
    byte += size;
  }
  return true;
}

// Text read is UTF-8 where its bytes are (ASCII included); other bytes are
// taken as Latin-1, the encoding of older Nexus files, in which every byte
// is a character: no label is refused or loses a byte for its encoding.
SEXP string_of(const TextSpan& text) {
  const unsigned char* first = reinterpret_cast<const unsigned char*>(text.data);
  const unsigned char* last = first + text.size;
  const cetype_t encoding = is_utf8(first, last) ? CE_UTF8 : CE_LATIN1;
  return Rf_mkCharLenCE(text.data, static_cast<int>(text.size), encoding);
}

SEXP strings_of(const std::vector<TextSpan>& texts) {
  const R_xlen_t count = static_cast<R_xlen_t>(texts.size());
  SEXP strings = PROTECT(Rf_allocVector(STRSXP, count));
  for (R_xlen_t position = 0; position < count; ++position) {
    SET_STRING_ELT(strings, position, string_of(texts[static_cast<std::size_t>(position)]));
  }
  UNPROTECT(1);
  return strings;
}

// The R list of one tree. Only R's allocation can fail here, and it jumps:
// the caller runs this under unwindProtect.
SEXP r_tree_of(const ParsedTree& tree, bool keep_comments) {
  static const char* fields[] = {"edge", "tip_label", "node_label", "edge_length", "root_edge", "comments", ""};
  SEXP object = PROTECT(Rf_mkNamed(VECSXP, fields));
  const R_xlen_t rows = static_cast<R_xlen_t>(tree.parents.size());
  SEXP edge = Rf_allocMatrix(INTSXP, static_cast<int>(rows), 2);
  SET_VECTOR_ELT(object, 0, edge);
  int* ids = INTEGER(edge);
  for (R_xlen_t row = 0; row < rows; ++row) {
    ids[row] = tree.id_of(tree.parents[static_cast<std::size_t>(row)]);
    ids[rows + row] = tree.id_of(tree.children[static_cast<std::size_t>(row)]);
  }
  SET_VECTOR_ELT(object, 1, strings_of(tree.tip_labels));
  if (tree.any_node_label) SET_VECTOR_ELT(object, 2, strings_of(tree.node_labels));
  if (tree.any_length) {
    SEXP lengths = Rf_allocVector(REALSXP, rows);
    SET_VECTOR_ELT(object, 3, lengths);
    if (rows > 0) std::memcpy(REAL(lengths), tree.lengths.data(), sizeof(double) * static_cast<std::size_t>(rows));
  }
  if (tree.has_root_length) SET_VECTOR_ELT(object, 4, Rf_ScalarReal(tree.root_length));
  if (keep_comments) {
    static const char* columns[] = {"node", "comment", ""};
    SEXP comments = Rf_mkNamed(VECSXP, columns);
    SET_VECTOR_ELT(object, 5, comments);
    const R_xlen_t count = static_cast<R_xlen_t>(tree.comments.size());
    SEXP nodes = Rf_allocVector(INTSXP, count);
    SET_VECTOR_ELT(comments, 0, nodes);
    SEXP texts = Rf_allocVector(STRSXP, count);
    SET_VECTOR_ELT(comments, 1, texts);
    for (R_xlen_t position = 0; position < count; ++position) {
      const ParsedTree::Comment& comment = tree.comments[static_cast<std::size_t>(position)];
      INTEGER(nodes)[position] = tree.id_of(comment.node);
      SET_STRING_ELT(texts, position, string_of(comment.text));
    }
  }
  UNPROTECT(1);
  return object;
}

// Labels as NewickSource reads them: ids 1..tips the tip labels, then the
// node labels; NA and ids beyond both label nothing.
class LabelledEdges : public NewickSource {
public:
  LabelledEdges(SEXP tip_labels, SEXP node_labels) : tip_labels(tip_labels), node_labels(node_labels) {
    tips = XLENGTH(tip_labels);
    nodes = Rf_isNull(node_labels) ? 0 : XLENGTH(node_labels);
  }
  std::string_view label(int id) const override {
    SEXP text = NA_STRING;
    if (id >= 1 && id <= tips) {
      text = STRING_ELT(tip_labels, id - 1);
    } else if (id > tips && id - tips <= nodes) {
      text = STRING_ELT(node_labels, id - tips - 1);
    }
    if (text == NA_STRING) return std::string_view();
    return std::string_view(CHAR(text), static_cast<std::size_t>(LENGTH(text)));
  }

private:
  SEXP tip_labels;
  SEXP node_labels;
  R_xlen_t tips;
  R_xlen_t nodes;
};

SEXP raw_of(const std::string& text) {
  SEXP bytes = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(text.size()));
  if (!text.empty()) std::memcpy(RAW(bytes), text.data(), text.size());
  return bytes;
}

}  // namespace

SEXP rcpp_readTrees(SEXP bytes, SEXP keep_comments) {
  if (!is_flag(keep_comments)) stop_routine_argument("`comments` must be TRUE or FALSE");
  if (TYPEOF(bytes) != RAWSXP) {
    stop_routine_argument(std::string("the text must be a raw vector, not a ") + type_of(bytes));
  }
  const bool keep = LOGICAL(keep_comments)[0] == TRUE;
  const std::size_t size = static_cast<std::size_t>(XLENGTH(bytes));
  ReadTrees read;
  // What a read holds is bounded by the text's grammar (a few dozen bytes a
  // node), so memory runs out only for a text as large as memory allows.
  try {
    read_tree_text(reinterpret_cast<const char*>(RAW(bytes)), size, keep, read);
  } catch (const std::bad_alloc&) {
    stop_text_too_large(static_cast<double>(size));
  }
  for (const ParsedTree& tree : read.trees) {
    for (const TextSpan& label : tree.tip_labels) check_label_size(label);
    for (const TextSpan& label : tree.node_labels) check_label_size(label);
    for (const ParsedTree::Comment& comment : tree.comments) check_label_size(comment.text);
    check_label_size(tree.name);
  }
  Rcpp::List result(read.trees.size());
  std::vector<TextSpan> names;
  for (std::size_t position = 0; position < read.trees.size(); ++position) {
    ParsedTree& tree = read.trees[position];
    result[position] = Rcpp::unwindProtect([&]() { return r_tree_of(tree, keep); });
    names.push_back(tree.name);
    // The tree's columns are not needed any more.
    tree = ParsedTree();
  }
  if (read.nexus) result.attr("names") = Rcpp::unwindProtect([&]() { return strings_of(names); });
  if (!read.unfinished.empty()) result.attr("unfinished") = read.unfinished;
  return result;
}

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
  const bool has_root_length = TYPEOF(root_length) == REALSXP && XLENGTH(root_length) == 1;
  if (!Rf_isNull(root_length) && !has_root_length) stop_routine_argument("`root_length` must be NULL or one number");
  if (!Rf_isNull(edge_lengths) && TYPEOF(edge_lengths) != REALSXP) {
    stop_routine_argument("`edge_lengths` must be NULL or one number per edge row");
  }
  if (!Rf_isNull(node_labels) && TYPEOF(node_labels) != STRSXP) {
    stop_routine_argument("`node_labels` must be NULL or text");
  }
  if (TYPEOF(tip_labels) != STRSXP) stop_routine_argument("`tip_labels` must be text");
  if (TYPEOF(start) != INTSXP || XLENGTH(start) != 1) stop_routine_argument("`start` must be one integer id");
  const std::size_t rows = edge_rows(edge);
  const bool has_lengths = !Rf_isNull(edge_lengths);
  if (has_lengths && static_cast<std::size_t>(XLENGTH(edge_lengths)) != rows) {
    stop_routine_argument("`edge_lengths` must be NULL or one number per edge row");
  }
  const int* parents = INTEGER(edge);
  LabelledEdges source(tip_labels, node_labels);
  source.children = parents + rows;
  source.lengths = has_lengths ? REAL(edge_lengths) : nullptr;
  InterruptCountdown work;
  const EdgeListTree tree(parents, source.children, rows, work);
  const int start_id = INTEGER(start)[0];
  // The subtree is written as the tree below `start`: an id that is the
  // child of two rows, or a cycle back to `start`, is named as such.
  if (tree.has_repeated_child()) check_rows_form_tree(tree, parents, source.children, rows, start_id, work);
  std::string text;
  text.reserve(rows * 16 + 16);
  if (write_newick(tree, source, start_id, has_root_length ? REAL(root_length)[0] : NAN, text, work) ==
      EdgeListTree::overrun) {
    check_rows_form_tree(tree, parents, source.children, rows, start_id, work);
  }
  return raw_of(text);
}

}  // namespace dendrokit
