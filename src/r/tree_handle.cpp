#include "r/tree_handle.h"

#include "core/common/errors.h"
#include "core/index/tree_build.h"
#include "core/edges/edge_rows_check.h"

#include <boost/unordered/unordered_flat_set.hpp>

#include <memory>
#include <string>
#include <utility>

namespace dendrokit {

namespace {

// Asked at every query, so a flat set: one probe, no division.
boost::unordered_flat_set<const TreeIndex*>& live_indexes() {
  static boost::unordered_flat_set<const TreeIndex*> indexes;
  return indexes;
}

// Queries tend to come in runs on one index: the one opened last is known to
// be live until its finalizer runs, which forgets it here too.
const TreeIndex* last_opened = nullptr;

// R's warning may unwind instead of returning (under tryCatch() or
// options(warn = 2)); going through unwindProtect turns that into a C++
// exception, so the destructors of the build and of the frame still run.
// The warning is raised by evaluating base R's warning(): it names the call
// of the R function that called the routine, as Rf_warning() would outside
// unwindProtect, whose own context carries no call. The message is
// formatted before, as Rcpp::warning would format it.
void warn_out_of_range(R_xlen_t position, R_xlen_t length) {
  const std::string message =
      tfm::format("subscript out of bounds (index %s >= vector size %s)", position, length);
  Rcpp::unwindProtect([&]() -> SEXP {
    SEXP text = PROTECT(Rf_mkString(message.c_str()));
    SEXP call = PROTECT(Rf_lang2(Rf_install("warning"), text));
    Rf_eval(call, R_BaseEnv);
    UNPROTECT(2);
    return R_NilValue;
  });
}

// The parent and child columns of an edge matrix. A matrix with fewer than
// two columns lacks some of their elements: each one draws a warning, in the
// order of reading (row by row, parent before child), and reads as NA.
class EdgeColumns {
public:
  explicit EdgeColumns(const Rcpp::IntegerMatrix& edge) : rows(edge.nrow()) {
    const R_xlen_t length = edge.size();
    if (length >= 2 * static_cast<R_xlen_t>(rows)) {
      parents = edge.begin();
      children = parents + rows;
      return;
    }
    stand_ins.resize(2 * rows);
    const auto read = [&](R_xlen_t position) {
      if (position < length) return edge[position];
      warn_out_of_range(position, length);
      return NA_INTEGER;
    };
    for (std::size_t row = 0; row < rows; ++row) {
      stand_ins[row] = read(row);
      stand_ins[rows + row] = read(rows + row);
    }
    parents = stand_ins.data();
    children = parents + rows;
  }

  const std::size_t rows;
  const int* parents;
  const int* children;

private:
  std::vector<int> stand_ins;
};

}  // namespace

SEXP tree_handle_of(std::unique_ptr<TreeIndex> index) {
  live_indexes().insert(index.get());
  TreeHandle handle(index.release(), true);
  return handle;
}

void forget_and_delete(TreeIndex* index) {
  live_indexes().erase(index);
  if (last_opened == index) last_opened = nullptr;
  delete index;
}

TreeIndex& open_index(const TreeHandle& handle) {
  TreeIndex* index = handle.checked_get();
  if (index != last_opened) {
    if (live_indexes().count(index) == 0) stop_not_a_tree_index();
    last_opened = index;
  }
  return *index;
}

SEXP rcpp_buildTree(Rcpp::IntegerMatrix edge, int root) {
  const EdgeColumns edges(edge);
  InterruptCountdown work;
  return tree_handle_of(build_tree_index(edges.parents, edges.children, edges.rows, root, work));
}

SEXP rcpp_buildCheckedTree(Rcpp::IntegerMatrix edge, int root) {
  const EdgeColumns edges(edge);
  InterruptCountdown work;
  std::unique_ptr<TreeIndex> index =
      build_tree_index(edges.parents, edges.children, edges.rows, root, work, true);
  if (!index->is_tree) check_rows_form_tree(edges.parents, edges.children, edges.rows, root, work);
  return tree_handle_of(std::move(index));
}

}  // namespace dendrokit
