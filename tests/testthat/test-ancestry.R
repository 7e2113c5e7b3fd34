#     1
#    / \
#   2   3
#  / \   \
# 4   5   6
example_edge <- rbind(c(1L, 2L), c(1L, 3L), c(2L, 4L), c(2L, 5L), c(3L, 6L))

test_that("common_ancestor() answers each pair, recycling the shorter side", {
  cases <- list(
    list(a = 4, b = 5, answer = 2L),
    list(a = 4L, b = c(5, 6, 2, 4), answer = c(2L, 1L, 2L, 4L)),
    list(a = c(4, 6, 5, 1), b = c(5, 3), answer = c(2L, 3L, 5L, 1L)),
    list(a = c(TRUE, NA), b = c(1L, NA), answer = c(1L, NA)),
    list(a = factor(c(4, 6)), b = "5", answer = c(2L, 1L)),
    list(a = integer(), b = 1:3, answer = integer()),
    list(a = 1:3, b = NULL, answer = integer())
  )
  for (case in cases) {
    expect_identical(common_ancestor(tree_index(example_edge), case$a, case$b), case$answer)
  }
})

test_that("node_path() gives a vector for one pair and a list for several", {
  cases <- list(
    list(from = 4, to = 6, path = c(4L, 2L, 1L, 3L, 6L)),
    list(from = 1, to = 1, path = 1L),
    list(from = 4, to = c(6, 5), path = list(c(4L, 2L, 1L, 3L, 6L), c(4L, 2L, 5L))),
    list(from = c(6, 5, 3, 2), to = c(4, 1), path = list(c(6L, 3L, 1L, 2L, 4L), c(5L, 2L, 1L), c(3L, 1L, 2L, 4L), 2:1)),
    list(from = NULL, to = 4, path = list())
  )
  for (case in cases) {
    expect_identical(node_path(tree_index(example_edge), case$from, case$to), case$path)
  }
})

test_that("incompatible lengths and objects that are no tree index are R errors", {
  tree <- tree_index(example_edge)
  cases <- list(
    list(call = quote(common_ancestor(tree, 1:2, 1:3)),
         message = "`a` has length 2 and `b` length 3: the longer length must be a multiple of the shorter"),
    list(call = quote(node_path(tree, 1:4, 1:3)),
         message = "`from` has length 4 and `to` length 3: the longer length must be a multiple of the shorter"),
    list(call = quote(common_ancestor(example_edge, 4, 5)),
         message = "`tree` must be a tree index made by tree_index(), not an object of class \"matrix\""),
    list(call = quote(node_path(tree_handle(tree), 4, 5)),
         message = "`tree` must be a tree index made by tree_index(), not an object of class \"externalptr\"")
  )
  expect_dendrokit_errors(cases)
})

test_that("ids are checked in R before any pair is asked; the routines' errors reach the caller unchanged", {
  tree <- tree_index(example_edge)
  refused <- list(
    list(call = quote(common_ancestor(tree, c(4, 5), c("6", "x"))),
         message = "`b` holds text that spells no whole number: \"x\""),
    list(call = quote(common_ancestor(tree, list(1:2), 1)),
         message = "`a` must hold node ids (whole numbers or labels), not a list; its first element is 1:2"),
    list(call = quote(common_ancestor(tree, 4, 2.5)),
         message = "`b` must hold whole numbers within R's integer range (+/-2147483647); element 1 is 2.5"),
    list(call = quote(node_path(tree, c(4, 99, 3e9), 1)),
         message = "`from` must hold whole numbers within R's integer range (+/-2147483647); element 3 is 3e+09"),
    list(call = quote(node_path(tree, 4, factor("six"))),
         message = "`to` holds text that spells no whole number: \"six\""),
    list(call = quote(node_path(tree, as.raw(4), 1)),
         message = "`from` must hold node ids (whole numbers or labels), not a raw vector; its first element is 04")
  )
  for (case in refused) {
    error <- expect_error(eval(case$call), case$message, fixed = TRUE, class = "dendrokit_error")
    expect_identical(conditionCall(error), case$call)
  }
  # A bad id anywhere stops the call before the first pair: nothing learnt.
  expect_error(common_ancestor(tree, c(99, 4), c(1, NaN)), class = "dendrokit_error")
  expect_error(node_path(tree, 99, 4), "Node 'from' (99) not found in tree structure", fixed = TRUE)

  expect_error(
    node_path(tree, c(4, 99, 98), 1),
    "Node 'from' (99) not found in tree structure",
    fixed = TRUE, class = "Rcpp::exception"
  )
})

test_that("0 answers for ids outside the tree, even where 0 is a node of it", {
  # 1 -> 0 -> 5 and 1 -> 2: the 0 that stands for "no common ancestor"
  # cannot be told from node 0, and a path through the learnt id lists 0
  # twice, as the docs say.
  tree <- tree_index(rbind(c(1, 0), c(0, 5), c(1, 2)))
  expect_identical(common_ancestor(tree, 0, 5), 0L)
  expect_identical(common_ancestor(tree, 99, 5), 0L)
  expect_identical(node_path(tree, 5, 99), c(5L, 0L, 1L, 0L, 99L))
})

test_that("the functions answer as a loop of the pairwise routines over the converted ids", {
  withr::local_seed(29)
  edge <- cbind(c(1L, 1L, 2L, 2L, 3L, 5L, 5L), c(2L, 3L, 4L, 5L, 6L, 7L, 8L))
  ids <- c(1:8, 0L, 42L, -3L, NA)
  a <- sample(ids, 60, replace = TRUE)
  b <- sample(ids, 20, replace = TRUE)
  tree <- tree_index(edge)
  looped <- tree_index(edge)
  handle <- tree_handle(looped)
  expect_identical(common_ancestor(tree, as.double(a), b), mapply(function(x, y) call_mrca(handle, x, y), a, b))
  # The ids learnt by the common ancestors are there for the paths of both.
  paths <- function(tree_used) {
    lapply(seq_along(a), function(i) routine_outcome(node_path(tree_used, a[[i]], b[[(i - 1) %% 20 + 1]])))
  }
  expect_identical(paths(tree), paths(looped))
  expect_identical(descendants(tree, ids), lapply(ids, function(id) call_descendants(handle, id, 8L)))
})
