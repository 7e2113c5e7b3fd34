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

test_that("a phylo object's labels that are numbers or logicals are the text ape::write.tree() writes", {
  # example_phylo: tips 1 to 3, inner nodes 4 (the root) and 5.
  cases <- list(
    list(node.label = c(0.5, 1/3), labels = c("t1", "t2", "t3", "0.5", "0.333333333333333")),
    list(node.label = c(100, 1e-20), labels = c("t1", "t2", "t3", "100", "1e-20")),
    list(node.label = c(NA, 1e5), labels = c("t1", "t2", "t3", NA, "1e+05")),
    list(node.label = c(1L, 100000L), labels = c("t1", "t2", "t3", "1", "100000")),
    list(node.label = c(TRUE, NA), labels = c("t1", "t2", "t3", "TRUE", NA)),
    list(tip.label = c(1.5, -2, NaN), labels = c("1.5", "-2", "NaN", NA, NA))
  )
  for (case in cases) {
    phylo <- modifyList(example_phylo, case[names(case) != "labels"])
    tree <- tree_index(phylo)
    expect_identical(node_label(tree, 1:5), case$labels)
    expect_identical(tree_index(structure(list(phylo, phylo), class = "multiPhylo"))[[2]]$node_label,
                     tree$node_label)
  }
})

test_that("the support values of ape's and phangorn's summary trees are written as ape writes them", {
  skip_if_not_installed("ape")
  trees <- ape::read.tree(text = c("((a,b),(c,d),e);", "((a,b),(c,e),d);", "((a,c),(b,d),e);", "((a,b),(c,d),e);"))
  supported <- trees[[1]]
  supported$node.label <- ape::prop.clades(supported, trees) / length(trees)
  summaries <- list(consensus = ape::consensus(trees, p = 0.5), prop.clades = supported)
  if (requireNamespace("phangorn", quietly = TRUE)) summaries$maxCladeCred <- phangorn::maxCladeCred(trees)
  for (name in names(summaries)) {
    phy <- summaries[[name]]
    expect_true(is.numeric(phy$node.label), label = name)
    # An NA support value is no label here, where ape writes NA.
    unlabelled <- phy
    unlabelled$node.label[is.na(phy$node.label)] <- ""
    expect_identical(write_tree(tree_index(phy)), ape::write.tree(unlabelled), label = name)
  }
})

test_that("a phylo object's node labels, edge lengths and root edge must fit its edge matrix", {
  # example_phylo: 3 tips, 2 inner nodes (4 and 5), 4 edge rows.
  with_fields <- function(...) modifyList(example_phylo, list(...))
  refused <- list(
    list(phylo = with_fields(node.label = "x"),
         message = paste("the phylo object's `node.label` must have one label per inner node (Nnode):",
                         "2 inner nodes in its edge matrix, 1 label")),
    list(phylo = with_fields(node.label = c("a", "b", "c")),
         message = "2 inner nodes in its edge matrix, 3 labels"),
    list(phylo = with_fields(edge.length = c(1, 2, 3)),
         message = "the phylo object's `edge.length` must have one number per edge row: 4 rows, 3 lengths"),
    list(phylo = with_fields(edge.length = numeric(0)),
         message = "the phylo object's `edge.length` must have one number per edge row: 4 rows, 0 lengths"),
    list(phylo = with_fields(edge.length = c("1", "2", "3", "4")),
         message = "the phylo object's `edge.length` must be numbers, one per edge row, not a character vector"),
    list(phylo = with_fields(root.edge = c(1, 2)),
         message = "the phylo object's `root.edge` must be one number, not a double vector"),
    list(phylo = with_fields(root.edge = "1"),
         message = "the phylo object's `root.edge` must be one number, not a character vector")
  )
  for (case in refused) {
    expect_error(tree_index(case$phylo), case$message, fixed = TRUE, class = "dendrokit_error")
  }
  # As ape does, no labels at all are no node labels; `edge_length` given
  # replaces the phylo object's lengths, checked by its own name.
  expect_null(tree_index(with_fields(node.label = character(0)))$node_label)
  expect_identical(tree_index(with_fields(edge.length = 1:3), edge_length = 4:1)$edge_length, as.double(4:1))
  expect_error(tree_index(example_phylo, edge_length = 1:3), "`edge_length` must have one number per edge row",
               fixed = TRUE, class = "dendrokit_error")
})

test_that("a phylo object's root edge is kept, and written and converted back", {
  phylo <- modifyList(example_phylo, list(edge.length = c(1, 0.25, 0.5, 2), root.edge = 0.75,
                                          node.label = c("r", "x")))
  tree <- tree_index(phylo)
  expect_identical(tree$root_edge, 0.75)
  expect_identical(unclass(as_phylo(tree))[phylo_fields], unclass(phylo)[phylo_fields])
  expect_identical(write_tree(tree), "((t1:0.25,t2:0.5)x:1,t3:2)r:0.75;")
  expect_identical(read_tree(text = write_tree(tree))$root_edge, 0.75)
  expect_null(tree_index(example_phylo)$root_edge)
  skip_if_not_installed("ape")
  expect_identical(ape::read.tree(text = write_tree(tree))$root.edge, 0.75)
})
