#include "r/tree_text_reading.h"

#include "core/common/refusals.h"
#include "core/index/tree_build.h"
#include "core/text/file_text.h"
#include "core/text/mapped_text.h"
#include "core/text/tree_text_reader.h"
#include "r/label_vector.h"
#include "r/tree_handle.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace dendrokit {

namespace {

bool is_flag(SEXP value) { return TYPEOF(value) == LGLSXP && XLENGTH(value) == 1 && LOGICAL(value)[0] != NA_LOGICAL; }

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

// A count argument of the selection: a whole number from `least`, or Inf
// where `infinite` allows it (as SIZE_MAX).
std::size_t count_of(SEXP value, double least, bool infinite, const char* message) {
  if (TYPEOF(value) != REALSXP || XLENGTH(value) != 1) stop_routine_argument(message);
  const double number = REAL(value)[0];
  if (infinite && number == R_PosInf) return SIZE_MAX;
  if (!(number >= least) || number != std::floor(number) || number > 9007199254740992.0) {
    stop_routine_argument(message);
  }
  return static_cast<std::size_t>(number);
}

// A file is read into memory whole, or with `mapped` mapped, its pages let
// go behind the read: a read that keeps a few trees of a large file (a
// burn-in, thinning) then holds what it keeps, not the file.
SEXP read_tree_indexes(SEXP text, SEXP keep_comments, TreeSelection& selection, bool mapped) {
  if (!is_flag(keep_comments)) stop_routine_argument("`comments` must be TRUE or FALSE");
  const bool is_path = TYPEOF(text) == STRSXP && XLENGTH(text) == 1 && STRING_ELT(text, 0) != NA_STRING;
  if (TYPEOF(text) != RAWSXP && !is_path) {
    stop_routine_argument(std::string("the text must be a raw vector or the path of a file, not a ") +
                          Rf_type2char(TYPEOF(text)));
  }
  const bool keep = LOGICAL(keep_comments)[0] == TRUE;
  std::unique_ptr<FileText> file;
  std::unique_ptr<MappedText> mapped_file;
  ReadTrees read;
  std::size_t size = is_path ? 0 : static_cast<std::size_t>(XLENGTH(text));
  // What a read holds is bounded by the text's grammar (a few dozen bytes a
  // node), so memory runs out only for a text as large as memory allows.
  try {
    const char* bytes = is_path ? nullptr : reinterpret_cast<const char*>(RAW(text));
    if (is_path && mapped) {
      mapped_file.reset(new MappedText(CHAR(STRING_ELT(text, 0))));
      size = mapped_file->size();
      bytes = mapped_file->data();
      selection.reached = [&](const char* at) { mapped_file->release_before(at); };
    } else if (is_path) {
      file.reset(new FileText(CHAR(STRING_ELT(text, 0))));
      size = file->size();
      bytes = file->data();
    }
    read_tree_text(bytes, size, keep, selection, read);
  } catch (const std::bad_alloc&) {
    stop_text_too_large(static_cast<double>(size));
  }
  // The hook reaches into this frame's mapped file: the caller's selection
  // keeps only its counts.
  selection.reached = nullptr;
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
  mapped_file.reset();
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

}  // namespace

SEXP rcpp_readTreeIndexes(SEXP text, SEXP keep_comments) {
  TreeSelection every_tree;
  return read_tree_indexes(text, keep_comments, every_tree, false);
}

SEXP rcpp_readTreeSample(SEXP text, SEXP keep_comments, SEXP skip, SEXP thin) {
  const std::size_t every = count_of(thin, 1, false, "`thin` must be a whole number from 1");
  const std::size_t burn_in = count_of(skip, 0, true, "`skip` must be a whole number from 0, or Inf");
  TreeSelection selection(burn_in, every);
  const Rcpp::List trees(read_tree_indexes(text, keep_comments, selection, true));
  return Rcpp::List::create(Rcpp::Named("trees") = trees,
                            Rcpp::Named("trees_seen") = static_cast<double>(selection.trees_seen()));
}

}  // namespace dendrokit
