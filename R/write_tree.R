#' Write trees as Newick text
#'
#' Writes a tree index, or a list of them one per line, as Newick text that
#' [read_tree()] and [ape::read.tree()] read back. Ids and labels are those
#' of [as_phylo()]: labels are quoted with single quotes where the grammar
#' needs it (a blank, a control character or one of `()[]':;,` inside;
#' a quote is doubled), and a node without a label is written without one.
#' Edge lengths are written in the shortest decimal text that reads back to
#' the same double, so `read_tree(text = write_tree(x))` gives the lengths
#' back bit for bit; `NA` is written `NA`, as ape writes it, and `NaN` (a
#' missing length) is left out. The root's length follows the root when the
#' index has one. A lone node is written as its label alone: `a;` for a tip,
#' `;` for a node without a label; [read_tree()] reads both back as a tree
#' of one node.
#'
#' The text is written natively, without recursion, in one walk of the
#' tree.
#'
#' @param tree A tree index made by [tree_index()] or [read_tree()], or a
#'   list of them.
#' @param file A path or a connection to write the text to, or `""` to
#'   return it.
#' @param node `NULL` for the whole tree, or one node (an id or label, see
#'   [tree_index()]) whose subtree is written; its own edge's length is not.
#'   A tip is written as its label alone (`a;`).
#' @return With `file = ""`, the text: a character vector with one string
#'   per tree. Otherwise `file`, invisibly.
#' @seealso [read_tree()], [as_phylo()].
#' @export
#' @examples
#' tree <- read_tree(text = "((a:0.1,'b c':2e-3)x:1,c:3);")
#' write_tree(tree)
#' write_tree(tree, node = "x")
write_tree <- function(tree, file = "", node = NULL) {
  call <- sys.call()
  trees <- if (is.list(tree) && !is.object(tree)) tree else list(tree)
  if (!is.null(node) && length(trees) != 1) abort("`node` needs one tree, not a list of them", call)
  texts <- vapply(trees, newick_text, character(1), node = node, call = call, USE.NAMES = FALSE)
  if (identical(file, "")) return(texts)
  writeLines(texts, file)
  invisible(file)
}

newick_text <- function(tree, node, call) {
  parts <- phylo_parts(tree, call)
  start <- length(parts$tip_label) + 1L
  root_edge <- parts$root_edge
  if (!is.null(node)) {
    node <- single_id(node_ids(tree, node, "node", call), "node", call)
    if (!is.null(parts$ids)) node <- match(node, parts$ids)
    if (is.na(node) || node < 1L || node > length(parts$tip_label) + parts$node_count) {
      abort("`node` is not a node of the tree", call)
    }
    if (node != start) root_edge <- NULL
    start <- node
  }
  bytes <- refusing_call(.Call(`_dendrokit_rcpp_writeNewick`, parts$edge, start, parts$tip_label, parts$node_label,
                              parts$edge_length, root_edge), call)
  rawToChar(bytes)
}
