#include "tree_text_routines.h"

#include "edge_list_walk.h"
#include "label_vector.h"
#include "newick_reader.h"
#include "newick_writer.h"
#include "nexus_reader.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dendrokit {

namespace {

[[noreturn]] void refuse(const std::string& message) { throw InputError(message); }

const char* type_of(SEXP value) { return Rf_type2char(TYPEOF(value)); }

bool is_flag(SEXP value) { return TYPEOF(value) == LGLSXP && XLENGTH(value) == 1 && LOGICAL(value)[0] != NA_LOGICAL; }

// The rows of an integer matrix of at least two columns, whose first two
// are the parent and child ids.
std::size_t edge_rows(SEXP edge) {
  const SEXP dims = Rf_getAttrib(edge, R_DimSymbol);
  if (TYPEOF(edge) != INTSXP || TYPEOF(dims) != INTSXP || XLENGTH(dims) != 2 || INTEGER(dims)[1] < 2) {
    refuse(tfm::format("`edge` must be an integer matrix of (parent, child) columns, not a %s", type_of(edge)));
  }
  return static_cast<std::size_t>(INTEGER(dims)[0]);
}

// Labels and their lengths must fit R's strings.
void check_label_sizes(const std::vector<TextSpan>& labels) {
  for (const TextSpan& label : labels) {
    if (label.size > static_cast<std::size_t>(INT_MAX)) refuse("a label is longer than R's strings can be");
  }
}

SEXP strings_of(const std::vector<TextSpan>& labels) {
  const R_xlen_t count = static_cast<R_xlen_t>(labels.size());
  SEXP strings = PROTECT(Rf_allocVector(STRSXP, count));
  for (R_xlen_t position = 0; position < count; ++position) {
    const TextSpan& label = labels[static_cast<std::size_t>(position)];
    SET_STRING_ELT(strings, position, Rf_mkCharLenCE(label.data, static_cast<int>(label.size), CE_NATIVE));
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

// The labels of one read tree, in stores, before any R vector is made.
struct StoredTreeLabels {
  explicit StoredTreeLabels(const ParsedTree& tree)
      : tips(label_store_of(tree.tip_labels)),
        nodes(tree.any_node_label ? label_store_of(tree.node_labels) : nullptr) {}
  std::unique_ptr<LabelSlice> tips;
  std::unique_ptr<LabelSlice> nodes;
};

// The R list of one tree, which takes over its stored labels. Only R's
// allocation can fail here, and it jumps: the caller runs this under
// unwindProtect.
SEXP r_tree_of(const ParsedTree& tree, StoredTreeLabels& labels, bool keep_comments) {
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
    std::vector<TextSpan> texts;
    texts.reserve(tree.comments.size());
    for (R_xlen_t position = 0; position < count; ++position) {
      const ParsedTree::Comment& comment = tree.comments[static_cast<std::size_t>(position)];
      INTEGER(nodes)[position] = tree.id_of(comment.node);
      texts.push_back(comment.text);
    }
    SET_VECTOR_ELT(comments, 1, strings_of(texts));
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
        length(Rf_isNull(labels) ? 0 : XLENGTH(labels)) {}
  R_xlen_t size() const { return length; }
  // NA labels nothing. A string read from a vector that is not stored is
  // used before the next R allocation, which might free it.
  std::string_view at(R_xlen_t position) const {
    if (stored != nullptr) return stored->text(static_cast<std::size_t>(position));
    const SEXP text = STRING_ELT(strings, position);
    if (text == NA_STRING) return std::string_view();
    return std::string_view(CHAR(text), static_cast<std::size_t>(LENGTH(text)));
  }

private:
  SEXP strings;
  const LabelSlice* stored;
  R_xlen_t length;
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

SEXP raw_of(const std::string& text) {
  SEXP bytes = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(text.size()));
  if (!text.empty()) std::memcpy(RAW(bytes), text.data(), text.size());
  return bytes;
}

}  // namespace

SEXP rcpp_readTrees(SEXP bytes, SEXP keep_comments) {
  if (!is_flag(keep_comments)) refuse("`comments` must be TRUE or FALSE");
  if (TYPEOF(bytes) != RAWSXP) refuse(tfm::format("the text must be a raw vector, not a %s", type_of(bytes)));
  const char* first = reinterpret_cast<const char*>(RAW(bytes));
  TextCursor cursor(first, first + XLENGTH(bytes));
  const bool keep = LOGICAL(keep_comments)[0] == TRUE;
  std::vector<ParsedTree> trees;
  std::deque<std::string> nexus_texts;
  const bool nexus = starts_as_nexus(cursor);
  if (nexus) {
    read_nexus_trees(cursor, keep, nexus_texts, trees);
  } else {
    read_newick_trees(cursor, keep, trees);
  }
  for (const ParsedTree& tree : trees) {
    check_label_sizes(tree.tip_labels);
    check_label_sizes(tree.node_labels);
    for (const ParsedTree::Comment& comment : tree.comments) check_label_sizes({comment.text});
    check_label_sizes({tree.name});
  }
  Rcpp::List result(trees.size());
  std::vector<TextSpan> names;
  for (std::size_t position = 0; position < trees.size(); ++position) {
    ParsedTree& tree = trees[position];
    StoredTreeLabels labels(tree);
    result[position] = Rcpp::unwindProtect([&]() { return r_tree_of(tree, labels, keep); });
    names.push_back(tree.name);
    // The text this tree kept is not needed any more.
    tree = ParsedTree();
  }
  if (nexus) result.attr("names") = Rcpp::unwindProtect([&]() { return strings_of(names); });
  return result;
}

SEXP rcpp_orderRowsInPreorder(SEXP edge, SEXP root) {
  if (TYPEOF(root) != INTSXP || XLENGTH(root) != 1) refuse("`root` must be one integer id");
  const std::size_t rows = edge_rows(edge);
  const int* parents = INTEGER(edge);
  const int* children = parents + rows;
  const int root_id = INTEGER(root)[0];
  InterruptCountdown work;
  const EdgeListTree tree(parents, children, rows, work);
  const std::uint32_t root_row = tree.row_into(root_id);
  if (root_row != EdgeListTree::none) {
    refuse(tfm::format("the edge list is no tree under root %d: the root is the child of row %.0f", root_id,
                       static_cast<double>(root_row) + 1));
  }
  struct Collector {
    std::vector<int> order;
    void child(std::uint32_t row, bool, bool) { order.push_back(static_cast<int>(row) + 1); }
    void close(std::uint32_t) {}
  } collector;
  collector.order.reserve(rows);
  tree.walk(root_id, collector, work);
  if (collector.order.size() != rows) {
    refuse(tfm::format("the edge list is no tree under root %d: %.0f of its %.0f rows are not reached from the root",
                       root_id, static_cast<double>(rows - collector.order.size()), static_cast<double>(rows)));
  }
  return Rcpp::IntegerVector(collector.order.begin(), collector.order.end());
}

SEXP rcpp_writeNewick(SEXP edge, SEXP start, SEXP tip_labels, SEXP node_labels, SEXP edge_lengths,
                      SEXP root_length) {
  const bool has_root_length = TYPEOF(root_length) == REALSXP && XLENGTH(root_length) == 1;
  if (!Rf_isNull(root_length) && !has_root_length) refuse("`root_length` must be NULL or one number");
  if (!Rf_isNull(edge_lengths) && TYPEOF(edge_lengths) != REALSXP) {
    refuse("`edge_lengths` must be NULL or one number per edge row");
  }
  if (!Rf_isNull(node_labels) && TYPEOF(node_labels) != STRSXP) refuse("`node_labels` must be NULL or text");
  if (TYPEOF(tip_labels) != STRSXP) refuse("`tip_labels` must be text");
  if (TYPEOF(start) != INTSXP || XLENGTH(start) != 1) refuse("`start` must be one integer id");
  const std::size_t rows = edge_rows(edge);
  const bool has_lengths = !Rf_isNull(edge_lengths);
  if (has_lengths && static_cast<std::size_t>(XLENGTH(edge_lengths)) != rows) {
    refuse("`edge_lengths` must be NULL or one number per edge row");
  }
  const int* parents = INTEGER(edge);
  LabelledEdges source(tip_labels, node_labels);
  source.children = parents + rows;
  source.lengths = has_lengths ? REAL(edge_lengths) : nullptr;
  InterruptCountdown work;
  const EdgeListTree tree(parents, source.children, rows, work);
  std::string text;
  text.reserve(rows * 16 + 16);
  write_newick(tree, source, INTEGER(start)[0], has_root_length ? REAL(root_length)[0] : NAN, text, work);
  return raw_of(text);
}

}  // namespace dendrokit
