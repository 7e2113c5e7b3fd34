# The benchmark's trees, numbered as ape numbers a rooted binary tree of n
# tips: tips 1..n from left to right, the root n + 1, the other internal
# nodes n + 2..2n - 1 in preorder, and one edge row per non-root node in
# preorder ("cladewise"). Making them needs no phylogenetics package.

# The shape ape::rtree(n) draws: each clade of k tips splits into a left
# clade of a uniform 1..k-1 tips and a right clade of the rest. All clades of
# one depth are split at once. A clade is known by its first tip, its tip
# count, its depth and the number of right turns on its way down from the
# root; its node id and its edge row follow from these without a walk, since
# everything before it in preorder is its ancestors and the whole clades to
# its left (one fewer internal node than tips each).
#
# With `first_tips`, the matrix carries the attribute "first_tips": row k
# holds the first tips of the two clades of inner node n + k.
random_tree_edges <- function(n, first_tips = FALSE) {
  stopifnot(n >= 2)
  n <- as.integer(n)
  edge <- matrix(0L, 2L * n - 2L, 2L)
  if (first_tips) clade_first_tips <- matrix(0L, n - 1L, 2L)
  node_id <- function(first, size, depth, rights) {
    ifelse(size == 1L, first, n + first + depth - rights)
  }
  first <- 1L
  size <- n
  depth <- 0L
  rights <- 0L
  while (length(size) > 0L) {
    parent <- node_id(first, size, depth, rights)
    left_size <- 1L + as.integer(floor(stats::runif(length(size)) * (size - 1L)))
    if (first_tips) clade_first_tips[parent - n, ] <- c(first, first + left_size)
    child_first <- c(first, first + left_size)
    child_size <- c(left_size, size - left_size)
    child_depth <- c(depth, depth) + 1L
    child_rights <- c(rights, rights + 1L)
    rows <- child_depth + 2L * (child_first - 1L) - child_rights
    edge[rows, 1L] <- c(parent, parent)
    edge[rows, 2L] <- node_id(child_first, child_size, child_depth, child_rights)
    open <- child_size > 1L
    first <- child_first[open]
    size <- child_size[open]
    depth <- child_depth[open]
    rights <- child_rights[open]
  }
  if (first_tips) attr(edge, "first_tips") <- clade_first_tips
  edge
}

# The deepest shape: internal node n + k has tip k and node n + k + 1 as
# children, and the last internal node the two last tips.
caterpillar_edges <- function(n) {
  stopifnot(n >= 2)
  n <- as.integer(n)
  internal <- (n + 1L):(2L * n - 1L)
  right_children <- c(internal[-1L], n)
  cbind(rep(internal, each = 2L), as.vector(rbind(seq_len(n - 1L), right_children)))
}

# Stops unless `edge` is numbered as said at the top of this file, with every row
# after the row of its parent.
check_tree_edges <- function(edge, n) {
  parents <- edge[, 1L]
  children <- edge[, 2L]
  root <- n + 1L
  stopifnot(
    is.integer(edge), nrow(edge) == 2L * n - 2L,
    identical(children[children <= n], seq_len(n)),
    identical(children[children > n], if (n > 2L) (n + 2L):(2L * n - 1L) else integer(0)),
    all(tabulate(parents, 2L * n - 1L)[root:(2L * n - 1L)] == 2L),
    all(parents >= root),
    # preorder: a parent is the root or the child of an earlier row
    all(parents == root | match(parents, children) < seq_along(parents))
  )
  invisible(edge)
}

# Stops unless the rows are in ape's own cladewise order.
check_cladewise_order <- function(phy) {
  stopifnot(identical(ape::reorder.phylo(phy, "cladewise")$edge, phy$edge))
  invisible(phy)
}

# The same tree as a `phylo` object, for the other packages.
as_phylo <- function(edge, n) {
  structure(list(edge = edge, Nnode = n - 1L, tip.label = paste0("t", seq_len(n))),
            class = "phylo", order = "cladewise")
}

# The tree with its ids replaced by distinct random ids from 1..2^31 - 1.
relabel_sparse <- function(edge, n) {
  ids <- sample.int(.Machine$integer.max, 2L * n - 1L)
  list(edge = matrix(ids[edge], ncol = 2L), ids = ids)
}

# Edges from the root to each node, by node id; rows in preorder give every
# parent its depth before its children.
node_depths <- function(edge, n) {
  depth <- integer(2L * n - 1L)
  parents <- edge[, 1L]
  children <- edge[, 2L]
  for (row in seq_along(children)) depth[children[row]] <- depth[parents[row]] + 1L
  depth
}
