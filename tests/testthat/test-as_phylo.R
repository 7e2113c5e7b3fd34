test_that("as_phylo() gives back the phylo object that tree_index() was built from", {
  skip_if_not_installed("ape")
  set.seed(180)
  for (i in seq_len(10)) {
    phy <- random_phylo(i, 60)
    if (i %% 4 == 0) phy <- ape::reorder.phylo(phy, "postorder")
    back <- as_phylo(tree_index(phy))
    expect_s3_class(back, "phylo")
    expect_identical(unclass(back)[phylo_fields], unclass(phy)[phylo_fields])
  }
})

test_that("an index of other ids is renumbered as ape numbers the tree it writes, ids kept as labels", {
  # 100 -> (20 -> (7, 8), 30), with 8's row before 7's.
  tree <- tree_index(rbind(c(20, 8), c(100, 20), c(100, 30), c(20, 7)), edge_length = c(1, 2, 3, 4))
  phylo <- as_phylo(tree)
  expect_identical(phylo$edge, rbind(c(4L, 5L), c(5L, 1L), c(5L, 2L), c(4L, 3L)))
  expect_identical(phylo$tip.label, c("8", "7", "30"))
  expect_identical(phylo$node.label, c("100", "20"))
  expect_identical(phylo$edge.length, c(2, 1, 4, 3))
  expect_identical(phylo$Nnode, 2L)
  skip_if_not_installed("ape")
  expect_identical(unclass(ape::read.tree(text = write_tree(tree)))[phylo_fields], unclass(phylo)[phylo_fields])
})

test_that("a labelled index renumbered keeps its labels, and a list gives a multiPhylo", {
  phylo <- structure(list(edge = rbind(c(4L, 1L), c(4L, 5L), c(5L, 2L), c(5L, 3L)), tip.label = c("a", "b", "c"),
                          Nnode = 2L), class = "phylo")
  tree <- tree_index(phylo)
  trees <- as_phylo(list(one = tree, two = read_tree(text = "((x,y),z);")))
  expect_s3_class(trees, "multiPhylo")
  expect_identical(names(trees), c("one", "two"))
  expect_identical(trees$two$tip.label, c("x", "y", "z"))
  expect_identical(trees$one$edge, phylo$edge)
})

test_that("an index that is not a tree is refused as tree_index() refuses it, with the same message and kind", {
  cases <- list(
    list(edge = rbind(c(1, 2), c(1, 3), c(3, 2)), root = 1, kind = "child_of_several_rows",
         message = "the edge rows form no tree: node 2 is the child of more than one edge row (rows 1, 3)"),
    list(edge = rbind(c(1, 2), c(5, 6), c(6, 5)), root = 1, kind = "rows_form_cycle",
         message = "the edge rows form no tree: they have a cycle through node 5 (edge rows 2, 3)"),
    list(edge = rbind(c(1, 2), c(7, 8)), root = 1, kind = "rows_unreached",
         message = "the edge rows form no tree below the root: the root 1 does not reach node 7, the parent of edge row 2")
  )
  for (case in cases) {
    checked <- expect_error(tree_index(case$edge, root = case$root), case$message, fixed = TRUE,
                            class = "dendrokit_error")
    tree <- tree_index(case$edge, root = case$root, check = FALSE)
    for (refused in list(as_phylo = quote(as_phylo(tree)), write_tree = quote(write_tree(tree)))) {
      error <- expect_error(eval(refused), case$message, fixed = TRUE, class = "dendrokit_error")
      expect_identical(error$kind, checked$kind)
      expect_identical(error$kind, case$kind)
      expect_identical(conditionCall(error), refused)
    }
  }
  expect_error(as_phylo(list(1)), "`tree` must be a tree index", class = "dendrokit_error")
})
