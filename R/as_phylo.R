#' Convert a tree index to an ape `phylo`
#'
#' Gives the `phylo` object of a tree index, as ape defines it, without
#' needing ape: `edge`, `Nnode`, `tip.label`, and where the index has them
#' `node.label`, `edge.length` and `root.edge`. A list of indexes gives a
#' `"multiPhylo"` list, named like it.
#'
#' An index whose ids are ape's numbering (tips 1 to n, the root n + 1, the
#' inner nodes after it, as [read_tree()] and [tree_index()] of a `phylo`
#' give) keeps its ids, edge rows and labels. Any other index, such as one
#' built from the edge list of a taxonomy, is renumbered as ape numbers the
#' tree it would read from this tree's Newick text: its edge rows in
#' pre-order from the root (children in the order of their rows), tips
#' numbered in that order, the root n + 1, then the inner nodes in that
#' order. Its nodes keep their labels; a node without one is labelled with
#' its id in the index, so that no id is lost.
#'
#' An index that is not a tree (an id that is the child of two rows, a row
#' that the root does not reach) is an error of class `"dendrokit_error"`,
#' with the message and `kind` that [tree_index()] gives for the same rows.
#'
#' @param tree A tree index made by [tree_index()] or [read_tree()], or a
#'   list of them (such as the `"dendrokit_trees"` list of several trees);
#'   a `phylo` or `multiPhylo` object is indexed first, as [tree_index()]
#'   indexes it.
#' @return A `phylo` object, or for a list a `multiPhylo` one.
#' @seealso [write_tree()], [read_tree()].
#' @export
#' @examples
#' phy <- as_phylo(read_tree(text = "((a:1,b:2):1,c:3);"))
#' phy$edge
#' phy$edge.length
#'
#' # A taxonomy by ids: renumbered, its ids kept as labels.
#' taxonomy <- tree_index(rbind(c(100, 20), c(100, 30), c(20, 7), c(20, 8)))
#' as_phylo(taxonomy)$tip.label
as_phylo <- function(tree) {
  call <- sys.call()
  if (is_tree_list(tree)) {
    return(structure(lapply(trees_of_list(tree, call), phylo_of, call = call), class = "multiPhylo"))
  }
  phylo_of(tree, call)
}

# The labels of a phylo object are ordinary character vectors, whose strings
# are all made, also where the index keeps them in a store (a read tree's;
# src/r/label_vector.h).
phylo_of <- function(tree, call) {
  parts <- phylo_parts(tree, call)
  phylo <- list(edge = parts$edge, edge.length = parts$edge_length, Nnode = parts$node_count,
                node.label = plain_labels(parts$node_label), tip.label = plain_labels(parts$tip_label),
                root.edge = parts$root_edge)
  phylo <- phylo[!vapply(phylo, is.null, logical(1))]
  structure(phylo, class = "phylo", order = if (parts$preorder) "cladewise")
}

plain_labels <- function(labels) .Call(`_dendrokit_rcpp_plainLabels`, labels)

# The parts of a phylo object for a tree index, in ape's numbering, with
# `root`, the root's id in it, and `ids`, the index's id of each of their ids
# (NULL when they are the same).
phylo_parts <- function(tree, call) {
  tree <- as_tree_index(tree, call)
  edge <- tree$edge[, 1:2, drop = FALSE]
  rows <- refusing_call(.Call(`_dendrokit_rcpp_orderRowsInPreorder`, edge, tree$root), call)
  parents <- edge[, 1]
  children <- edge[, 2]
  # Nodes without rows below them are tips; ape numbers tips 1..n and inner
  # nodes n + 1 on, the root first. A tree without rows is one tip, its root.
  tip_count <- if (nrow(edge) == 0L) 1L else sum(!children %in% parents)
  node_count <- nrow(edge) + 1L - tip_count
  root <- if (node_count == 0L) 1L else tip_count + 1L
  if (is_ape_numbered(tree, parents, root, tip_count, node_count)) {
    return(list(
      edge = edge, edge_length = tree$edge_length, node_count = node_count, root = root,
      tip_label = as.character(if (length(tree$tip_label) == tip_count) tree$tip_label else seq_len(tip_count)),
      node_label = if (node_count > 0L && length(tree$node_label) == node_count) tree$node_label,
      root_edge = tree$root_edge, ids = NULL, preorder = identical(rows, seq_len(nrow(edge)))
    ))
  }
  ordered <- edge[rows, , drop = FALSE]
  is_tip <- !ordered[, 2] %in% ordered[, 1]
  ids <- c(ordered[is_tip, 2], tree$root, ordered[!is_tip, 2])
  labels <- node_label(tree, ids)
  labels[is.na(labels)] <- as.character(ids[is.na(labels)])
  tips <- seq_len(tip_count)
  list(
    edge = matrix(match(ordered, ids), ncol = 2), edge_length = tree$edge_length[rows], node_count = node_count,
    root = root, tip_label = labels[tips], node_label = if (node_count > 0L) labels[-tips],
    root_edge = tree$root_edge, ids = ids, preorder = TRUE
  )
}

# Whether the index's ids are ape's numbering for its tips and inner nodes,
# `root` the id ape gives the root. Of a tree, whose ids are distinct:
# exactly the ids 1..tips + nodes, with no parent among the first
# `tip_count`, which are then its tips.
is_ape_numbered <- function(tree, parents, root, tip_count, node_count) {
  isTRUE(tree$root == root && tree$min_id == 1L && tree$max_id == tip_count + node_count &&
    tree$node_count == tip_count + node_count && !any(parents <= tip_count))
}
