#        10
#      /  |  \
#     3  11   4
#        / \
#       1   2
# Ids are not 1 to n: the default bound is the largest id, 11.
gappy_edge <- rbind(c(10L, 3L), c(10L, 11L), c(11L, 1L), c(11L, 2L), c(10L, 4L))

test_that("the default bound is the largest id of the edge matrix and the root", {
  cases <- list(
    list(edge = gappy_edge, root = 10L, node = 10L,
         descendants = c(10L, 4L, 11L, 2L, 1L, 3L), non_descendants = c(5:9)),
    list(edge = gappy_edge, root = 10L, node = 11L,
         descendants = c(11L, 2L, 1L), non_descendants = c(3:10)),
    list(edge = gappy_edge, root = 10L, node = 99L,
         descendants = integer(), non_descendants = 1:11),
    list(edge = gappy_edge, root = 12L, node = 12L,
         descendants = 12L, non_descendants = 1:11),
    list(edge = matrix(integer(), ncol = 2), root = 3, node = 3,
         descendants = 3L, non_descendants = 1:2)
  )
  for (case in cases) {
    tree <- tree_index(case$edge, case$root, check = FALSE)
    expect_identical(descendants(tree, case$node), case$descendants)
    expect_identical(non_descendants(tree, case$node), case$non_descendants)
  }
})

test_that("a given bound replaces the default", {
  tree <- tree_index(gappy_edge)
  expect_identical(descendants(tree, 10, max_id = 5), c(4L, 2L, 1L, 3L))
  expect_identical(non_descendants(tree, 11, max_id = 13), c(3:10, 12L, 13L))
  expect_identical(descendants(tree, 10, max_id = NULL), descendants(tree, 10))
})

test_that("a phylo object's default bound keeps every node, tips + 1 the tips", {
  # ((t1, t2), t3): tips 1 to 3, root 4, inner node 5.
  phylo <- structure(
    list(edge = rbind(c(4L, 5L), c(5L, 1L), c(5L, 2L), c(4L, 3L)),
         tip.label = c("t1", "t2", "t3"), Nnode = 2L),
    class = "phylo"
  )
  tree <- tree_index(phylo)
  expect_identical(descendants(tree, 4), c(4L, 3L, 5L, 2L, 1L))
  expect_identical(descendants(tree, 4, max_id = 3), c(3L, 2L, 1L))
  expect_identical(non_descendants(tree, 5), c(3L, 4L))
})

test_that("tips_only gives phangorn's tips of each node, in the walk's order", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  withr::local_seed(20261217)
  # Multifurcations: inner edges of rtree() collapsed at random, through
  # ape::di2multi() (short edges) and by hand (edge lengths set to zero).
  collapsed <- function(phy) {
    inner <- which(phy$edge[, 2] > ape::Ntip(phy))
    phy$edge.length[sample(inner, length(inner) %/% 2)] <- 0
    ape::di2multi(phy)
  }
  trees <- list(
    binary = ape::rtree(60),
    binary_unrooted_draw = ape::rtree(40, rooted = FALSE),
    di2multi = ape::di2multi(ape::rtree(80), tol = 0.3),
    collapsed = collapsed(ape::rtree(80)),
    star = ape::stree(12)
  )
  for (name in names(trees)) {
    phy <- trees[[name]]
    tree <- tree_index(phy)
    nodes <- seq_len(ape::Ntip(phy) + phy$Nnode)
    expected <- phangorn::Descendants(phy, nodes, type = "tips")
    tips <- descendants(tree, nodes, tips_only = TRUE)
    expect_identical(lapply(tips, sort), lapply(expected, as.integer), label = name)
    # The walk's order: ape's cladewise numbering read right to left.
    expect_identical(lapply(tips, rev), lapply(expected, as.integer), label = paste(name, "order"))
    # The same ids as the walk keeps below the number of tips.
    expect_identical(tips, descendants(tree, nodes, max_id = ape::Ntip(phy)), label = paste(name, "max_id"))
  }
})

test_that("tips_only keeps the walk's ids without children, by id or label, below max_id", {
  tree <- tree_index(gappy_edge)
  expect_identical(descendants(tree, 10, tips_only = TRUE), c(4L, 2L, 1L, 3L))
  expect_identical(descendants(tree, 10, max_id = 3, tips_only = TRUE), c(2L, 1L, 3L))
  expect_identical(descendants(tree, c(11, 4, 99), tips_only = TRUE), list(c(2L, 1L), 4L, integer()))
  expect_identical(descendants(tree, 99, max_id = 100, tips_only = TRUE), 99L)
  phylo <- structure(
    list(edge = rbind(c(4L, 5L), c(5L, 1L), c(5L, 2L), c(4L, 3L)),
         tip.label = c("t1", "t2", "t3"), node.label = c("root", "inner"), Nnode = 2L),
    class = "phylo"
  )
  expect_identical(descendants(tree_index(phylo), "inner", tips_only = TRUE), c(2L, 1L))
  expect_identical(descendants(tree_index(phylo), "t3", tips_only = TRUE), 3L)
})

test_that("descendants() of several nodes gives a list, one subtree per node", {
  tree <- tree_index(gappy_edge)
  expect_identical(descendants(tree, c(11, 3, 99, 5)), list(c(11L, 2L, 1L), 3L, integer(), 5L))
  expect_identical(descendants(tree, c(10, 11), max_id = 2), list(c(2L, 1L), c(2L, 1L)))
  expect_identical(descendants(tree, integer()), list())
  expect_identical(descendants(tree, factor(11)), c(11L, 2L, 1L))
})

test_that("errors: no tree index and bad arguments are R errors, the rest is the routines'", {
  tree <- tree_index(gappy_edge)
  cases <- list(
    list(call = quote(descendants(gappy_edge, 10)), class = "dendrokit_error",
         message = "`tree` must be a tree index made by tree_index(), not an object of class \"matrix\""),
    list(call = quote(non_descendants("tree", 10)), class = "dendrokit_error",
         message = "`tree` must be a tree index made by tree_index(), not an object of class \"character\""),
    list(call = quote(non_descendants(tree, c(10, 11))), class = "dendrokit_error",
         message = "`node` must be one node id, not 2"),
    list(call = quote(descendants(tree, 10.5)), class = "dendrokit_error",
         message = "`node` must hold whole numbers within R's integer range (+/-2147483647); element 1 is 10.5"),
    list(call = quote(non_descendants(tree, 10, max_id = "5")), class = "dendrokit_error",
         message = "`max_id` must be one number, not a character vector of length 1"),
    list(call = quote(descendants(tree, 10, max_id = 1:2)), class = "dendrokit_error",
         message = "`max_id` must be one number, not an integer vector of length 2"),
    list(call = quote(descendants(tree, 10, max_id = 4.5)), class = "dendrokit_error",
         message = "`max_id` must hold whole numbers within R's integer range (+/-2147483647); element 1 is 4.5"),
    list(call = quote(non_descendants(tree, 10, max_id = -1)), class = "dendrokit_error",
         message = "`max_id` must not be negative, as the ids from 1 to `max_id` are listed; it is -1"),
    list(call = quote(non_descendants(tree, 10, max_id = 2147483647)), class = "dendrokit_error",
         message = "`max_id` must be less than 2147483647: the ids from 0 to `max_id` are counted in R's integer range"),
    list(call = quote(non_descendants(tree, 10, max_id = NA)), class = "dendrokit_error",
         message = "`max_id` must be a number, not NA"),
    list(call = quote(descendants(tree, 10, max_id = NA_real_)), class = "dendrokit_error",
         message = "`max_id` must be a number, not NA"),
    list(call = quote(descendants(tree, 10, tips_only = NA)), class = "dendrokit_error",
         message = "`tips_only` must be TRUE or FALSE"),
    list(call = quote(descendants(tree, 10, tips_only = "yes")), class = "dendrokit_error",
         message = "`tips_only` must be TRUE or FALSE"),
    list(call = quote(non_descendants(tree_index(matrix(integer(), ncol = 2), root = NA), NA)),
         class = "dendrokit_error", message = "`max_id` has no default: every id of the tree is NA; pass `max_id`")
  )
  for (case in cases) {
    error <- expect_error(eval(case$call), case$message, fixed = TRUE, class = case$class)
    if (case$class == "dendrokit_error") expect_identical(conditionCall(error), case$call)
  }
  # A negative bound is fine where negative ids are kept.
  expect_identical(descendants(tree_index(rbind(c(-1, -5), c(-1, 2))), -1, max_id = -1), c(-1L, -5L))
})
