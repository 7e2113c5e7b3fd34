test_that("ape's Ntip(), Nnode() and Nedge() count an index as they count its phylo object", {
  skip_if_not_installed("ape")
  withr::local_seed(30)
  phylos <- c(unclass(ape::rmtree(3, 20)), list(ape::di2multi(ape::rtree(40), tol = 0.2)),
              list(ape::read.tree(text = "((a)b,c);")))
  for (phylo in phylos) {
    tree <- tree_index(phylo)
    expect_identical(ape::Ntip(tree), ape::Ntip(phylo))
    expect_identical(ape::Nnode(tree), ape::Nnode(phylo))
    expect_identical(ape::Nnode(tree, internal.only = FALSE), ape::Nnode(phylo, internal.only = FALSE))
    expect_identical(ape::Nedge(tree), ape::Nedge(phylo))
  }
  # An edge list without labels: 1 -> (2 -> (4, 5), 3 -> 6).
  tree <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(2, 5), c(3, 6)))
  expect_identical(c(ape::Ntip(tree), ape::Nnode(tree), ape::Nedge(tree)), c(3L, 3L, 5L))
  expect_error(ape::Nnode(tree, internal.only = NA), "`internal.only` must be TRUE or FALSE",
               class = "dendrokit_error")
})

test_that("on a list of indexes they give one count per tree, as on a multiPhylo", {
  skip_if_not_installed("ape")
  withr::local_seed(31)
  phylos <- ape::rmtree(4, 10)
  phylos[[4]] <- ape::rtree(7)
  for (trees in list(phylos, stats::setNames(phylos, c("a", "b", "c", "d")))) {
    indexes <- tree_index(trees)
    expect_identical(ape::Ntip(indexes), ape::Ntip(trees))
    expect_identical(ape::Nnode(indexes), ape::Nnode(trees))
    expect_identical(ape::Nnode(indexes, internal.only = FALSE), ape::Nnode(trees, internal.only = FALSE))
    expect_identical(ape::Nedge(indexes), ape::Nedge(trees))
  }
  read <- read_tree(text = c("#NEXUS", "begin trees;", "tree x = ((a,b),c);", "tree y = (((a,b),c),d);", "end;"))
  expect_identical(ape::Ntip(read), c(x = 3L, y = 4L))
})
