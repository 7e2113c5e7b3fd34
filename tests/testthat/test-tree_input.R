#     1
#    / \
#   2   3
#  / \   \
# 4   5   6
example_edge <- rbind(c(1L, 2L), c(1L, 3L), c(2L, 4L), c(2L, 5L), c(3L, 6L))

# ((t1, t2), t3) in ape's numbering: tips 1 to 3, root 4, inner node 5.
example_phylo <- structure(
  list(edge = rbind(c(4L, 5L), c(5L, 1L), c(5L, 2L), c(4L, 3L)),
       tip.label = c("t1", "t2", "t3"), Nnode = 2L),
  class = "phylo"
)

test_that("a missing root is the one id of column 1 that is no child", {
  cases <- list(
    list(edge = example_edge, root = "1"),
    list(edge = example_edge[c(5, 3, 1, 4, 2), ], root = "1"),
    list(edge = rbind(c(0, -7), c(-7, 70000000)), root = "0"),
    list(edge = rbind(c(NA, 1L), c(1L, 2L)), root = "NA"),
    list(edge = cbind(example_edge, 99L), root = "1")
  )
  for (case in cases) {
    expect_output(print(tree_index(case$edge)), paste0("root ", case$root, ","), fixed = TRUE)
  }
})

test_that("a root that cannot be inferred is an R error asking for it", {
  cases <- list(
    list(edge = matrix(integer(), ncol = 2),
         message = "cannot infer the root of an edge matrix without rows; pass `root`"),
    list(edge = rbind(c(1, 2), c(2, 1)),
         message = "cannot infer the root: every id of column 1 of `edge` also occurs in column 2; pass `root`"),
    list(edge = rbind(c(1, 2), c(3, 4), c(3, 5)),
         message = "cannot infer the root: 2 ids of column 1 of `edge` never occur in column 2 (1, 3); pass `root`"),
    list(edge = cbind(1:7, 11:17),
         message = "cannot infer the root: 7 ids of column 1 of `edge` never occur in column 2 (1, 2, 3, 4, 5, ...); pass `root`")
  )
  for (case in cases) {
    expect_error(tree_index(case$edge), case$message, fixed = TRUE, class = "dendrokit_error")
  }
})

test_that("a given root is used as it is", {
  expect_output(print(tree_index(example_edge, root = 2, check = FALSE)), "root 2,", fixed = TRUE)
  expect_identical(descendants(tree_index(example_edge, 2, check = FALSE), 2), c(2L, 5L, 4L))
})

test_that("an edge list of the wrong shape is an R error, whether or not the root is given", {
  cases <- list(
    list(edge = 1:4,
         message = "`edge` must be a matrix or a data frame of (parent, child) rows, or a phylo object, not an integer vector"),
    list(edge = list(1:2, 2:3),
         message = "`edge` must be a matrix or a data frame of (parent, child) rows, or a phylo object, not a list"),
    list(edge = matrix(1:3, ncol = 1), message = "`edge` must have two columns, parent and child; this matrix has 1"),
    list(edge = matrix(1:1e6, ncol = 1), message = "`edge` must have two columns, parent and child; this matrix has 1"),
    list(edge = data.frame(parent = 1:3), message = "`edge` must have two columns, parent and child; this data frame has 1")
  )
  for (case in cases) {
    expect_error(tree_index(case$edge), case$message, fixed = TRUE, class = "dendrokit_error")
    # The shape is judged before the root's conversion and the native build.
    expect_error(tree_index(case$edge, root = "x"), case$message, fixed = TRUE, class = "dendrokit_error")
  }
})

test_that("edge lengths are kept, one per row, from the argument or the phylo object", {
  expect_null(tree_index(example_edge)$edge_length)
  expect_identical(tree_index(example_edge, edge_length = 1:5)$edge_length, as.double(1:5))
  expect_identical(tree_index(example_edge, edge_length = c(0.5, NA, 1, 2, 3))$edge_length, c(0.5, NA, 1, 2, 3))
  with_lengths <- example_phylo
  with_lengths$edge.length <- c(1, 0.25, 0.5, 2)
  expect_identical(tree_index(with_lengths)$edge_length, c(1, 0.25, 0.5, 2))
  expect_identical(tree_index(with_lengths, edge_length = 4:1)$edge_length, as.double(4:1))
  refused <- list(
    list(lengths = 1:4, message = "`edge_length` must have one number per edge row: 5 rows, 4 lengths"),
    list(lengths = as.character(1:5), message = "`edge_length` must be numbers, one per edge row, not a character vector"),
    list(lengths = factor(1:5), message = "`edge_length` must be numbers, one per edge row, not a factor")
  )
  for (case in refused) {
    expect_error(tree_index(example_edge, edge_length = case$lengths), case$message, fixed = TRUE,
                 class = "dendrokit_error")
  }
})

test_that("a data frame is read by its columns named parent and child, in any case and order", {
  expected <- descendants(tree_index(rbind(c(1, 2), c(1, 3), c(2, 4))), 1)
  frames <- list(
    data.frame(parent = c(1, 1, 2), child = c(2, 3, 4)),
    data.frame(child = c(2, 3, 4), parent = c(1, 1, 2)),
    data.frame(weight = 0, CHILD = c(2, 3, 4), Parent = c(1, 1, 2)),
    data.frame(from = c(1, 1, 2), to = c(2, 3, 4), parent = 0)
  )
  for (frame in frames) expect_identical(descendants(tree_index(frame), 1), expected)
  expect_error(tree_index(data.frame(child = c(2, 3.5), parent = 1)),
               "`edge$child` must hold whole numbers", fixed = TRUE, class = "dendrokit_error")
})

test_that("a root that cannot be inferred, but could be with the columns swapped, asks whether they are", {
  swapped <- "; are the columns swapped? Column 1 must hold the parents"
  cases <- list(
    list(edge = rbind(c(2, 1), c(3, 1), c(4, 2)),
         message = paste0("cannot infer the root: 2 ids of column 1 of `edge` never occur in column 2 (3, 4)", swapped)),
    list(edge = data.frame(a = c(2, 3, 4), b = c(1, 1, 2)),
         message = paste0("cannot infer the root: 2 ids of column 1 of `edge` never occur in column 2 (3, 4)", swapped))
  )
  for (case in cases) expect_error(tree_index(case$edge), case$message, fixed = TRUE, class = "dendrokit_error")
})
