#' Build a tree index
#'
#' Indexes a rooted tree once, so that the queries can then answer any number
#' of questions on it without walking the whole tree again:
#' [common_ancestor()] of pairs or of sets of nodes, [node_path()],
#' [descendants()] (or only the tips) and [non_descendants()],
#' [is_ancestor()], [ancestors()], [children()], [parent()], [clade_size()],
#' [node_distance()], [node_depth()] and [is_monophyletic()]; and cut it down
#' to some of its tips with [keep_tips()] and its kin. Every
#' query takes node ids or, for an index of a `phylo` object, tip and node
#' labels; [node_label()] gives the labels of ids.
#'
#' The tree is given as an edge list: one row per edge, the parent's id in
#' the first column and the child's id in the second, as a matrix or a data
#' frame (a tibble is one); further columns are ignored. Node ids are any
#' 32-bit integers: 0, negative ids and `NA` are ordinary ids, and ids need
#' not be contiguous. A data frame with columns named `parent` and `child`
#' (in any case) is read by those names, in either order.
#'
#' By default (`check = TRUE`) the edge rows must form one tree below the
#' root; otherwise the call is an error of class `"dendrokit_error"` naming
#' the first offending id and its rows, checked in this order: a root that is
#' in no row (when there are rows), an id that is the child of more than one
#' row (repeated rows included), a root that is the child of a row, and rows
#' the root does not reach (a cycle among them is named as one). The build
#' finds this out as it goes, so the check costs next to nothing. With
#' `check = FALSE` any edge list is indexed as the native routines index it;
#' there, an edge list that leads from the root back into itself (a cycle) is
#' an error, and the lineage queries refuse ids with no single place in it.
#'
#' A `phylo` object (as made by the ape package, or any list of class
#' `"phylo"` with an `edge` matrix and `tip.label`) is indexed by its `edge`
#' matrix, with the root `length(tip.label) + 1` as in ape's numbering (or
#' 1, its one tip, when it has no edges, as [as_phylo()] gives a tree of one
#' node); no phylogenetics package is needed for this. The index keeps its
#' `tip.label` and `node.label`, so that queries take labels as well as ids
#' (see [node_label()]), its `edge.length`, and its `root.edge` as the
#' element `root_edge` (which [write_tree()] and [as_phylo()] keep). These
#' must fit the edge matrix, or the call is a `"dendrokit_error"` naming
#' the field and both counts: one node label per inner node (ape's
#' `Nnode`, the distinct ids of the first column; `NULL` or
#' `character(0)` for none), one edge length per row, one number as the
#' root edge. Labels that are numbers, such as the support values that
#' [ape::consensus()], [ape::prop.clades()] and `phangorn::maxCladeCred()`
#' give as `node.label`, or logicals, are taken as the text that
#' [ape::write.tree()] writes for them, [as.character()]'s: `0.5` is
#' `"0.5"`, `1/3` is `"0.333333333333333"`, `1e5` is `"1e+05"`. `NA` is no
#' label, as a character `NA` is (where ape writes `NA`).
#'
#' Every function that takes a tree index as `tree` (the queries, the cuts,
#' [node_label()], [write_tree()], [as_phylo()], [tree_handle()]) also
#' takes a `phylo` object there, and indexes it as here for that call
#' alone: the index is built anew at each call, so a tree asked more than
#' once is better indexed once.
#'
#' A `multiPhylo` gives a list of indexes of class `"dendrokit_trees"` (see
#' [tree_list-methods]), one per tree, named like it; tip labels kept once
#' for all its trees (its attribute `"TipLabel"`, as
#' [ape::.compressTipLabel()] makes) are each tree's. A tree that cannot be
#' indexed is refused with its number and name.
#'
#' @section Ids:
#' Every id that a function of the package takes, here and in the queries,
#' is converted the same way: integers are used as they are; doubles and
#' logicals must be whole numbers within R's integer range (`NA` is the `NA`
#' id); text, and a factor read as its labels (never its codes), must spell
#' such a number or, in a query on an index with labels, be a label. A
#' fraction, a number beyond the range, `Inf`, `NaN`, a complex or raw
#' value or a list is an error that names the argument and its first bad
#' value. What the index prints, and the queries' default bound, come from
#' the converted ids.
#'
#' @section Saved indexes:
#' The index lives in native memory, which [saveRDS()] and [serialize()] do
#' not save. A tree index therefore keeps the edge matrix and the root it was
#' built from: after [readRDS()] the first query rebuilds the index and keeps
#' it for later queries. The rebuilt index has forgotten the ids that earlier
#' [common_ancestor()] calls added (see there). The labels of a tree read by
#' [read_tree()] travel as one raw vector of their bytes; R loads dendrokit
#' to read them back, in a process that has it installed.
#'
#' Copies of a tree index share one native index, like environments do.
#'
#' @param edge A matrix or data frame with at least two columns (parent,
#'   child) of node ids, or a `phylo` or `multiPhylo` object.
#' @param root The id of the root (not for a `multiPhylo`). When missing,
#'   the root of an edge list is the only id of its first column that never
#'   occurs in its second column (an error if there is no such id or more
#'   than one), and the root of a `phylo` object is its number of tips plus
#'   one.
#' @param edge_length `NULL`, or the length of each edge: numbers, one per
#'   row of `edge`. For a `phylo` object, `NULL` takes its `edge.length`
#'   (and a `multiPhylo` takes no other).
#' @param check `TRUE` to refuse edge rows that form no tree below the root,
#'   `FALSE` to index them as they are.
#' @section Errors:
#' The checks made in R (ids, the shape of `edge`, a root that cannot be
#' inferred, a `phylo` object without an edge matrix or tips, or with
#' fields that do not fit it, edge lengths,
#' an object passed as `tree` that is no tree index, id vectors of
#' incompatible lengths, a bad `max_id`) raise errors of class
#' `"dendrokit_error"`, before any native work. The errors that the index
#' finds itself (a cycle, an id that [node_path()] does not know) come from
#' the native routines, with their own message and class (such as
#' `"Rcpp::exception"`), each followed by `"C++Error"`.
#'
#' @return A tree index: an object of class `"dendrokit_tree"`, which prints
#'   its numbers of nodes and edges, its root and its range of ids (see
#'   [format.dendrokit_tree()]). Pass it as `tree` to the query functions;
#'   [tree_handle()] gives its native handle. For a `multiPhylo`, a list of
#'   them.
#' @seealso [common_ancestor()], [node_path()], [descendants()],
#'   [non_descendants()], [is_ancestor()], [ancestors()], [clade_size()],
#'   [node_distance()] for the queries, [node_label()] for labels.
#' @export
#' @examples
#' #     1
#' #    / \
#' #   2   3
#' #  / \   \
#' # 4   5   6
#' edge <- rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6))
#' tree <- tree_index(edge)
#' tree
#' common_ancestor(tree, 4, 6)
#'
#' # Ids need not be 1 to n, and the root may be given.
#' tree_index(rbind(c(-10, 0), c(-10, 70)), root = -10)
#'
#' # A phylo-like list: two tips (1 and 2) under the root 3.
#' phylo <- structure(
#'   list(edge = rbind(c(3L, 1L), c(3L, 2L)), tip.label = c("a", "b"),
#'        Nnode = 1L),
#'   class = "phylo"
#' )
#' tree_index(phylo)
#'
#' # A data frame of (parent, child) columns, with edge lengths.
#' tree_index(data.frame(parent = c(1, 1), child = c(2, 3)), edge_length = c(0.5, 2))
#'
#' # An ape tree: ape's numbering, labels and edge lengths, and every query
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(6)
#'   tree <- tree_index(phy)
#'   print(tree)
#'   print(common_ancestor(tree, "t1", "t2"))
#'   print(ape::getMRCA(phy, c("t1", "t2")))
#'   print(node_path(tree, "t1", "t2"))
#'   print(ape::nodepath(phy, match("t1", phy$tip.label), match("t2", phy$tip.label)))
#'   print(descendants(tree, 8, tips_only = TRUE))
#'   print(ancestors(tree, "t1"))
#'   print(is_ancestor(tree, 7, 1:6))
#'   print(clade_size(tree, 7:11))
#'   print(node_distance(tree, "t1", "t2", lengths = TRUE))
#'   print(ape::cophenetic.phylo(phy)["t1", "t2"])
#' }
tree_index <- function(edge, root, edge_length = NULL, check = TRUE) {
  call <- sys.call()
  check_flag(check, "check", call)
  if (inherits(edge, "multiPhylo")) {
    if (!missing(root) || !is.null(edge_length)) {
      abort("a multiPhylo gives each tree's root and edge lengths: leave out `root` and `edge_length`", call)
    }
    return(indexes_of_multiphylo(edge, check, call))
  }
  if (inherits(edge, "phylo")) return(index_of_phylo(edge, root, edge_length, check, call))
  edge <- edge_matrix(edge, call)
  root <- if (missing(root)) infer_root(edge, call) else single_id(as_ids(root, "root", call), "root", call)
  index_of_edges(edge, root, edge_lengths(edge_length, nrow(edge), "`edge_length`", call), NULL, check, call)
}

# A phylo object, indexed by its edge matrix with the root tips + 1 unless
# `root` is given, keeping its labels, edge lengths (unless `edge_length` is
# given) and root edge, each checked against the edge matrix.
index_of_phylo <- function(phylo, root, edge_length, check, call) {
  if (!is.list(phylo) || !is.matrix(phylo$edge)) abort("the phylo object has no `edge` matrix", call)
  if (missing(root)) {
    if (is.null(phylo$tip.label) && nrow(phylo$edge) > 0L) {
      abort("the phylo object has no `tip.label` to count its tips by; pass `root`", call)
    }
    # Without edges, the tree is its one tip, which is its root.
    root <- if (nrow(phylo$edge) == 0L) 1L else length(phylo$tip.label) + 1L
  }
  tip_label <- labels_of(phylo$tip.label, "tip.label", call)
  edge <- edge_matrix(phylo$edge, call)
  root <- single_id(as_ids(root, "root", call), "root", call)
  edge_length <- if (is.null(edge_length)) {
    edge_lengths(phylo$edge.length, nrow(edge), "the phylo object's `edge.length`", call)
  } else {
    edge_lengths(edge_length, nrow(edge), "`edge_length`", call)
  }
  labels <- list(tip_label = tip_label, node_label = node_labels_of(phylo$node.label, edge, call),
                 root_edge = root_edge_of(phylo$root.edge, call))
  index_of_edges(edge, root, edge_length, labels, check, call)
}

# The trees of a multiPhylo, one index each, named like it; its tip labels
# may be kept once for all trees, in its attribute "TipLabel". A tree that
# cannot be indexed is refused with its number and name.
indexes_of_multiphylo <- function(trees, check, call) {
  shared_labels <- attr(trees, "TipLabel")
  trees <- unclass(trees)
  indexes <- lapply(seq_along(trees), function(position) {
    phylo <- trees[[position]]
    if (!is.null(shared_labels) && is.list(phylo)) phylo$tip.label <- shared_labels
    withCallingHandlers(index_of_phylo(phylo, edge_length = NULL, check = check, call = call),
      dendrokit_error = function(error) {
        name <- names(trees)[position]
        named <- !is.null(name) && !is.na(name) && name != ""
        shown <- if (named) sprintf(" (%s)", encodeString(name, quote = "\"")) else ""
        abort(sprintf("tree %d%s of the multiPhylo: %s", position, shown, conditionMessage(error)), call, error$kind)
      })
  })
  names(indexes) <- names(trees)
  tree_list(indexes)
}

# The build, checked or not, and the index of its result. `labels`: NULL, or
# the tip_label, node_label and root_edge of a phylo object.
index_of_edges <- function(edge, root, edge_length, labels, check, call) {
  handle <- if (check) {
    refusing_call(.Call(`_dendrokit_rcpp_buildCheckedTree`, edge, root), call)
  } else {
    .Call(`_dendrokit_rcpp_buildTree`, edge, root)
  }
  new_tree_index(handle, edge, root, edge_length, labels$tip_label, labels$node_label, labels$root_edge)
}

# The index is an environment so that a handle rebuilt after unserialize()
# is stored where every copy of the index finds it. Its fields:
# - handle: the native index (an external pointer);
# - edge: the integer matrix it was built from, parent ids in column 1 and
#   child ids in column 2 (further columns of an integer matrix are kept
#   and ignored), and root: the integer root; the handle is rebuilt from
#   both after a reload;
# - edge_length: a double per edge row, or NULL;
# - tip_label, node_label: the labels of a phylo object's tips and inner
#   nodes (ids 1 to the number of tips, then the inner nodes), or NULL; a
#   read tree's are label vectors over a native store (src/r/label_vector.h);
#   label_table: their native lookup, made at the first query by label;
# - root_edge: the length of the edge above the root (a phylo object's
#   root.edge, a read tree's root length), or NULL;
# - node_count, min_id, max_id: the number of distinct ids of the edge rows
#   and the root and the range of those that are not NA (NA if none is),
#   counted at the build: `max_id` is the queries' default bound.
new_tree_index <- function(handle, edge, root, edge_length, tip_label, node_label, root_edge = NULL) {
  summary <- .Call(`_dendrokit_rcpp_summarizeIndex`, handle)
  index <- new.env(parent = emptyenv())
  index$handle <- handle
  index$edge <- edge
  index$root <- root
  index$edge_length <- edge_length
  index$tip_label <- tip_label
  index$node_label <- node_label
  index$root_edge <- root_edge
  index$label_table <- NULL
  index$node_count <- summary[[1]]
  index$min_id <- as.integer(summary[[2]])
  index$max_id <- as.integer(summary[[3]])
  class(index) <- "dendrokit_tree"
  index
}

#' The native handle of a tree index
#'
#' Gives the external pointer that the package's native routines take as
#' their `tree` argument. A handle that came back null from [readRDS()] or
#' [unserialize()] is rebuilt here first, from the edge matrix and root that
#' the tree index keeps, and stored in the index for later calls.
#'
#' Most users never need this: the query functions call it themselves.
#'
#' @param tree A tree index made by [tree_index()], or a `phylo` object,
#'   which is indexed for this call.
#' @return An external pointer to the native index.
#' @export
#' @examples
#' tree <- tree_index(rbind(c(1, 2), c(1, 3)))
#' tree_handle(tree)
#'
#' restored <- unserialize(serialize(tree, NULL))
#' tree_handle(restored)  # rebuilt
#'
#' # An index of an ape tree, restored as another R process receives it,
#' # answers as ape does
#' if (requireNamespace("ape", quietly = TRUE)) {
#'   set.seed(1)
#'   phy <- ape::rtree(8)
#'   restored <- unserialize(serialize(tree_index(phy), NULL))
#'   print(common_ancestor(restored, "t1", "t2"))
#'   print(ape::getMRCA(phy, c("t1", "t2")))
#' }
tree_handle <- function(tree) {
  open_tree(tree)$handle
}

# Every function that queries a tree opens it here, and works on the index
# this returns, whose native handle is live: rebuilt when it came back null
# from readRDS(). `call` is the exported function's call, for errors.
open_tree <- function(tree, call = sys.call(-1)) {
  tree <- as_tree_index(tree, call)
  if (identical(tree$handle, null_handle)) {
    tree$handle <- .Call(`_dendrokit_rcpp_buildTree`, tree$edge, tree$root)
  }
  tree
}

# The tree index that `tree` stands for: itself, or a phylo object indexed
# for the call, as tree_index() indexes it. Anything else is refused.
# Functions that read only the index's fields (its edge rows, labels and
# lengths) take it from here: the native index that open_tree() would
# rebuild after readRDS() is not theirs to pay for.
as_tree_index <- function(tree, call) {
  if (inherits(tree, "dendrokit_tree")) return(tree)
  if (inherits(tree, "phylo")) return(index_of_phylo(tree, edge_length = NULL, check = TRUE, call = call))
  several <- inherits(tree, c("dendrokit_trees", "multiPhylo"))
  abort(sprintf(
    "`tree` must be a tree index made by tree_index(), not an object of class \"%s\"%s",
    class(tree)[1], if (several) "; it holds several trees: query one of them, such as `tree[[1]]`" else ""
  ), call)
}

# A null external pointer to compare handles with; made once, since new()
# costs more than a query.
null_handle <- new("externalptr")
