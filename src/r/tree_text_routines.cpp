#include "r/tree_text_routines.h"

#include "core/edges/edge_list_walk.h"
#include "core/edges/edge_rows_check.h"
#include "core/text/file_text.h"
#include "r/label_vector.h"
#include "core/text/newick_writer.h"
#include "core/common/refusals.h"
#include "core/index/tree_build.h"
#include "r/tree_handle.h"
#include "core/text/tree_text_reader.h"
#include "core/text/utf8_text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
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

SEXP strings_of(const std::vector<TextSpan>& texts) {
  const R_xlen_t count = static_cast<R_xlen_t>(texts.size());
  SEXP strings = PROTECT(Rf_allocVector(STRSXP, count));
  for (R_xlen_t position = 0; position < count; ++position) {
    SET_STRING_ELT(strings, position, read_text_string(texts[static_cast<std::size_t>(position)].view()));
  }
  UNPROTECT(1);
  return strings;
}

// The labels of one tree, copied into a store of their own in one pass.
// Inner nodes' labels stand in the text after their subtrees, not in the
// order of their ids, so each would wait for its bytes: fetching a few
// labels ahead overlaps those waits.
std::unique_ptr<LabelSlice> label_store_of(const std::vector<TextSpan>& labels) {
  std::size_t bytes = 0;
  for (const TextSpan& label : labels) bytes += label.size;
  LabelStore::Builder builder(labels.size(), bytes);
  constexpr std::size_t ahead = 16;
  for (std::size_t position = 0; position < labels.size(); ++position) {
    if (position + ahead < labels.size()) __builtin_prefetch(labels[position + ahead].data);
    builder.add(labels[position].data, labels[position].size);
  }
  return std::unique_ptr<LabelSlice>(new LabelSlice(LabelSlice::all_of(builder.finish())));
}

// Whether two trees' tip labels are the same texts in the same order: the
// trees of a Nexus TRANSLATE table, numbered by it, have the same spans of
// its labels, and are told apart at their first span.
bool same_labels(const std::vector<TextSpan>& some, const std::vector<TextSpan>& others) {
  if (some.size() != others.size()) return false;
  for (std::size_t position = 0; position < some.size(); ++position) {
    const TextSpan& one = some[position];
    const TextSpan& other = others[position];
    if (one.size != other.size || (one.data != other.data && std::memcmp(one.data, other.data, one.size) != 0)) {
      return false;
    }
  }
  return true;
}

// The labels of one read tree, in stores, before any R vector is made. Tip
// labels equal to those of the tree before share its store (`previous`,
// kept up to date here): a posterior sample keeps one copy of its taxa.
// The spans of the node labels are let go once their store is made, before
// the tip labels take their memory.
struct StoredTreeLabels {
  StoredTreeLabels(ParsedTree& tree, std::shared_ptr<const LabelStore>& previous_store,
                   const std::vector<TextSpan>& previous_labels)
      : nodes(tree.any_node_label ? label_store_of(tree.node_labels) : nullptr) {
    std::vector<TextSpan>().swap(tree.node_labels);
    if (previous_store && same_labels(tree.tip_labels, previous_labels)) {
      tips.reset(new LabelSlice(LabelSlice::all_of(previous_store)));
      shared = true;
    } else {
      tips = label_store_of(tree.tip_labels);
      previous_store = tips->store;
    }
  }
  std::unique_ptr<LabelSlice> tips;
  std::unique_ptr<LabelSlice> nodes;
  bool shared = false;
};

// The edge matrix of one tree in ape's ids. Made before the tree's labels
// are stored, so that the tree's own columns of parents and children can go
// first: the stores then take the memory they leave.
Rcpp::IntegerMatrix edge_matrix_of(ParsedTree& tree) {
  const R_xlen_t rows = static_cast<R_xlen_t>(tree.parents.size());
  Rcpp::IntegerMatrix edge(Rcpp::unwindProtect([&]() { return Rf_allocMatrix(INTSXP, static_cast<int>(rows), 2); }));
  int* ids = INTEGER(edge);
  for (R_xlen_t row = 0; row < rows; ++row) {
    ids[row] = tree.id_of(tree.parents[static_cast<std::size_t>(row)]);
    ids[rows + row] = tree.id_of(tree.children[static_cast<std::size_t>(row)]);
  }
  std::vector<ReadNode>().swap(tree.parents);
  std::vector<ReadNode>().swap(tree.children);
  return edge;
}

// The R list of one tree, which takes over its edge matrix and stored
// labels: the matrix, labels, lengths, root length and comments; the handle
// is added once the index is built from the matrix. Only R's allocation can
// fail here, and it jumps: the caller runs this under unwindProtect.
SEXP r_tree_of(const ParsedTree& tree, SEXP edge, StoredTreeLabels& labels, bool keep_comments) {
  static const char* fields[] = {"edge", "tip_label", "node_label", "edge_length", "root_edge", "comments",
                                 "handle", ""};
  SEXP object = PROTECT(Rf_mkNamed(VECSXP, fields));
  const R_xlen_t rows = static_cast<R_xlen_t>(Rf_nrows(edge));
  SET_VECTOR_ELT(object, 0, edge);
  SET_VECTOR_ELT(object, 1, label_vector(labels.tips));
  if (labels.nodes) SET_VECTOR_ELT(object, 2, label_vector(labels.nodes));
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
      SET_STRING_ELT(texts, position, read_text_string(comment.text.view()));
    }
  }
  UNPROTECT(1);
  return object;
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

SEXP rcpp_readTreeIndexes(SEXP text, SEXP keep_comments) {
  if (!is_flag(keep_comments)) stop_routine_argument("`comments` must be TRUE or FALSE");
  const bool is_path = TYPEOF(text) == STRSXP && XLENGTH(text) == 1 && STRING_ELT(text, 0) != NA_STRING;
  if (TYPEOF(text) != RAWSXP && !is_path) {
    stop_routine_argument(std::string("the text must be a raw vector or the path of a file, not a ") +
                          type_of(text));
  }
  const bool keep = LOGICAL(keep_comments)[0] == TRUE;
  std::unique_ptr<FileText> file;
  ReadTrees read;
  std::size_t size = is_path ? 0 : static_cast<std::size_t>(XLENGTH(text));
  // What a read holds is bounded by the text's grammar (a few dozen bytes a
  // node), so memory runs out only for a text as large as memory allows.
  try {
    if (is_path) {
      file.reset(new FileText(CHAR(STRING_ELT(text, 0))));
      size = file->size();
    }
    const char* bytes = is_path ? file->data() : reinterpret_cast<const char*>(RAW(text));
    read_tree_text(bytes, size, keep, read);
  } catch (const std::bad_alloc&) {
    stop_text_too_large(static_cast<double>(size));
  }
  for (const ParsedTree& tree : read.trees) {
    for (const TextSpan& label : tree.tip_labels) check_label_size(label);
    for (const TextSpan& label : tree.node_labels) check_label_size(label);
    for (const ParsedTree::Comment& comment : tree.comments) check_label_size(comment.text);
    check_label_size(tree.name);
  }
  // First every tree's R list, which copies out all that the trees need of
  // the text; then the text's memory goes, before the indexes take theirs.
  const std::size_t count = read.trees.size();
  Rcpp::List result(count);
  std::vector<TextSpan> names;
  std::shared_ptr<const LabelStore> previous_tip_store;
  std::vector<TextSpan> previous_tip_labels;
  for (std::size_t position = 0; position < count; ++position) {
    ParsedTree& tree = read.trees[position];
    const Rcpp::IntegerMatrix edge = edge_matrix_of(tree);
    StoredTreeLabels labels(tree, previous_tip_store, previous_tip_labels);
    result[position] = Rcpp::unwindProtect([&]() { return r_tree_of(tree, edge, labels, keep); });
    names.push_back(tree.name);
    if (!labels.shared) previous_tip_labels.swap(tree.tip_labels);
    // The tree's columns are not needed any more.
    tree = ParsedTree();
  }
  if (read.nexus) result.attr("names") = Rcpp::unwindProtect([&]() { return strings_of(names); });
  if (!read.unfinished.empty()) result.attr("unfinished") = read.unfinished;
  read = ReadTrees();
  file.reset();
  std::vector<TextSpan>().swap(previous_tip_labels);
  // Each index is built from the edge matrix just made, in ape's ids, rows
  // parent first: the build's passes over rows, with no R call between.
  InterruptCountdown work;
  for (std::size_t position = 0; position < count; ++position) {
    const SEXP object = result[position];
    const SEXP edge = VECTOR_ELT(object, 0);
    const std::size_t rows = static_cast<std::size_t>(Rf_nrows(edge));
    const int root = static_cast<int>(XLENGTH(VECTOR_ELT(object, 1))) + 1;
    std::unique_ptr<TreeIndex> index = build_parent_first_tree_index(INTEGER(edge), INTEGER(edge) + rows, rows, root, work);
    Rcpp::unwindProtect([&]() {
      SET_VECTOR_ELT(object, 6, tree_handle_of(std::move(index)));
      return R_NilValue;
    });
  }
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
