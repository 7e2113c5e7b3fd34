# The sums of lengths along paths are exact, rounded once to the nearest
# double (ties to even), for distances, depths and the edges of cut trees,
# whichever way the sum is found (root distances or edge by edge).

# A chain 1 -> 2 -> ... with these lengths, one per edge from the top, and
# 300 tips of length 1 off it, under 1 (ids from 1001): enough nodes that a
# single pair takes the jump links and 600 pairs the ranked tree.
chain_with_lengths <- function(lengths) {
  n <- length(lengths)
  tree_index(rbind(cbind(seq_len(n), seq_len(n) + 1L), cbind(1L, 1000L + 1:300)),
             edge_length = c(lengths, rep(1, 300)))
}

# The exact sum of m * 2^e (whole |m| < 2^20, -40 <= e <= 20), rounded once:
# in units of 2^-40, split at 2^40 so that either part adds up exactly, and
# the two joined by one rounded addition.
exact_sum_of_scaled <- function(m, e) {
  units <- m * 2^(e + 40)
  high <- floor(units / 2^40)
  low <- units - high * 2^40
  (sum(high) * 2^40 + sum(low)) * 2^-40
}

test_that("lengths of any sizes and signs sum exactly, rounded once, ties to even", {
  u <- 2^-53
  cases <- list(
    list(lengths = c(2^-60, 1, 1e300, -1, -1e300), sum = 2^-60),
    list(lengths = c(1, u), sum = 1),
    list(lengths = c(1 + 2 * u, u), sum = 1 + 4 * u),
    list(lengths = c(1, u, 2^-100), sum = 1 + 2 * u),
    list(lengths = c(1e307, 1e307, -1e307), sum = 1e307),
    list(lengths = c(0, 0, 0), sum = 0),
    list(lengths = c(3, Inf, 1), sum = Inf),
    list(lengths = c(-Inf, 2, Inf), sum = NaN),
    # A missing length makes the sum missing: NA wherever an NA is met.
    list(lengths = c(3, NaN, 1), sum = NaN),
    list(lengths = c(3, NA, 1), sum = NA_real_),
    list(lengths = c(NA, 2, NaN), sum = NA_real_),
    list(lengths = c(NaN, 2, NA), sum = NA_real_),
    list(lengths = c(Inf, NaN, -Inf), sum = NaN),
    list(lengths = c(-Inf, Inf, NA), sum = NA_real_)
  )
  for (case in cases) {
    n <- length(case$lengths)
    tree <- chain_with_lengths(case$lengths)
    label <- paste(format(case$lengths), collapse = ", ")
    # A chain cut to its ends is one edge: the root's edge to the last node,
    # summed edge by edge before the distances below make root distances,
    # and from them after.
    expect_identical(keep_tips(tree, c(n + 1, 1001))$edge_length, c(case$sum, 1), label = label)
    expect_identical(node_distance(tree, 1, n + 1, lengths = TRUE), case$sum, label = label)
    expect_identical(node_distance(tree, rep(n + 1, 600), 1, lengths = TRUE), rep(case$sum, 600), label = label)
    expect_identical(node_depth(tree, n + 1, lengths = TRUE), case$sum, label = label)
    expect_identical(keep_tips(tree, c(n + 1, 1001))$edge_length, c(case$sum, 1), label = label)
  }
})

test_that("lengths off the path play no part, an infinite or missing one included", {
  edge <- rbind(c(1, 2), c(2, 3), c(2, 4), c(4, 5), c(1, 6))
  # The lengths of the first four rows (the last is 1); the distances from 3
  # to 5, 3, 2 and 1, the depths of 1, 2 and 5, and the lengths of the two
  # edges of the cut to 3 and 5.
  cases <- list(
    list(lengths = c(Inf, 2^-60, 1e300, -1e300), distances = c(2^-60, 0, 2^-60, Inf), depths = c(0, Inf, Inf),
         cut = c(2^-60, 0)),
    list(lengths = c(NA, 1, NaN, 2), distances = c(NaN, 0, 1, NA), depths = c(0, NA, NA), cut = c(1, NaN)),
    list(lengths = c(NaN, 1, 0.5, 2), distances = c(3.5, 0, 1, NaN), depths = c(0, NaN, NaN), cut = c(1, 2.5))
  )
  for (case in cases) {
    label <- paste(format(case$lengths), collapse = ", ")
    tree <- tree_index(edge, edge_length = c(case$lengths, 1))
    expect_identical(keep_tips(tree, c(3, 5))$edge_length, case$cut, label = label)
    expect_identical(node_distance(tree, 3, c(5, 3, 2, 1), lengths = TRUE), case$distances, label = label)
    expect_identical(node_distance(tree, rep(3, 600), 5, lengths = TRUE), rep(case$distances[1], 600), label = label)
    expect_identical(node_depth(tree, c(1, 2, 5), lengths = TRUE), case$depths, label = label)
  }
})

test_that("random paths of lengths spread over 2^-40 to 2^40 with both signs sum exactly", {
  skip_if_not_installed("ape")
  withr::local_seed(20261221)
  phy <- ape::rtree(300)
  edges <- nrow(phy$edge)
  m <- sample(c(-1, 1), edges, replace = TRUE) * sample.int(2^20 - 1, edges, replace = TRUE)
  e <- sample(-40:20, edges, replace = TRUE)
  phy$edge.length <- m * 2^e
  tree <- tree_index(phy)
  row_of_child <- match(seq_len(599), phy$edge[, 2])
  depth_in_edges <- ape::node.depth.edgelength(ape::compute.brlen(phy, 1))
  a <- sample.int(599, 300, replace = TRUE)
  b <- sample.int(599, 300, replace = TRUE)
  exact_path_sum <- function(from, to) {
    path <- ape::nodepath(phy, from, to)
    rows <- row_of_child[setdiff(path, path[which.min(depth_in_edges[path])])]
    exact_sum_of_scaled(m[rows], e[rows])
  }
  expected <- mapply(exact_path_sum, a, b)
  # One pair at a time (the jump links) as in a batch (the ranked tree).
  expect_identical(vapply(seq_along(a), function(i) node_distance(tree, a[i], b[i], lengths = TRUE), 1), expected)
  expect_identical(node_distance(tree, a, b, lengths = TRUE), expected)
  expect_identical(node_depth(tree, a, lengths = TRUE), mapply(exact_path_sum, 301L, a))
})
