test_that("several trees read give a list that prints in a few lines, however many trees", {
  text <- c("((a,b),c);", "((a,c),b);", "(((a,b),c),d);")
  trees <- read_tree(text = text)
  expect_s3_class(trees, "dendrokit_trees")
  many <- read_tree(text = rep("((a:1,b:1):1,c:2);", 1001))
  nexus <- read_tree(text = c("#NEXUS", "begin trees;", "tree STATE_0 = ((a,b),c);", "tree STATE_10 = ((a,c),b);",
                              "tree STATE_20 = ((b,c),a);", "tree STATE_30 = (a,(b,c));", "end;"))
  cases <- list(
    list(trees = trees, output = c("<list of 3 dendrokit tree indexes>", "3 to 4 tips, 5 to 7 nodes")),
    list(trees = many, output = c("<list of 1,001 dendrokit tree indexes>", "3 tips, 5 nodes each")),
    list(trees = nexus, output = c("<list of 4 dendrokit tree indexes>", "3 tips, 5 nodes each",
                                   "names: \"STATE_0\", \"STATE_10\", \"STATE_20\", ... (4 in all)")),
    list(trees = nexus[2:3], output = c("<list of 2 dendrokit tree indexes>", "3 tips, 5 nodes each",
                                        "names: \"STATE_10\", \"STATE_20\"")),
    list(trees = trees[2], output = c("<list of 1 dendrokit tree index>", "3 tips, 5 nodes")),
    list(trees = trees[0], output = "<list of 0 dendrokit tree indexes>")
  )
  for (case in cases) {
    expect_identical(capture.output(printed <- print(case$trees)), case$output)
    expect_identical(printed, case$trees)
    expect_identical(format(case$trees), case$output)
    expect_identical(capture.output(print(summary(case$trees))), case$output)
  }
  expect_identical(unclass(summary(nexus[3:4])), list(
    trees = 2L, tips = c(3L, 3L), nodes = c(5L, 5L), edges = c(4L, 4L), names = c("STATE_20", "STATE_30")
  ))
})

test_that("the list works as a list, and wherever a list of indexes is taken", {
  trees <- read_tree(text = c("#NEXUS", "begin trees;", "tree one = ((a:1,b:2):1,c:3);",
                              "tree two = ((a,c),b);", "tree three = (((a,b),c),d);", "end;"))
  expect_identical(length(trees), 3L)
  expect_identical(names(trees), c("one", "two", "three"))
  expect_s3_class(trees[[2]], "dendrokit_tree")
  expect_identical(trees$three$tip_label, c("a", "b", "c", "d"))
  expect_s3_class(trees[c("one", "three")], "dendrokit_trees")
  expect_identical(names(trees[-1]), c("two", "three"))
  expect_identical(lapply(trees, common_ancestor, "a", "b"), list(one = 5L, two = 4L, three = 7L))
  expect_identical(vapply(trees, function(tree) tree$node_count, numeric(1)), c(one = 5, two = 5, three = 7))
  texts <- c("((a:1,b:2):1,c:3);", "((a,c),b);", "(((a,b),c),d);")
  expect_identical(write_tree(trees), texts)
  expect_identical(write_tree(trees[2:3]), texts[2:3])
  phylos <- as_phylo(trees)
  expect_s3_class(phylos, "multiPhylo")
  expect_identical(names(phylos), c("one", "two", "three"))
  expect_identical(phylos$three$tip.label, c("a", "b", "c", "d"))
  broken <- trees
  broken[[2]] <- 5
  expect_error(print(broken), "element 2 of the list is not a tree index but a double vector", fixed = TRUE,
               class = "dendrokit_error")
})

test_that("c() of lists of trees and of trees gives one list of trees, named as c() names list elements", {
  trees <- read_tree(text = c("#NEXUS", "begin trees;", "tree one = ((a,b),c);", "tree two = ((a,c),b);", "end;"))
  lone <- read_tree(text = "((b,c),a);")
  phylo <- as_phylo(lone)
  cases <- list(
    list(joined = c(trees, trees[2]), names = c("one", "two", "two"), texts = c(1, 2, 2)),
    list(joined = c(lone, lone), names = NULL, texts = c(3, 3)),
    list(joined = c(first = lone, trees), names = c("first", "one", "two"), texts = c(3, 1, 2)),
    list(joined = c(trees[1], lone), names = c("one", ""), texts = c(1, 3)),
    list(joined = c(trees, phylo, recursive = TRUE), names = c("one", "two", ""), texts = c(1, 2, 3)),
    list(joined = c(lone, as_phylo(trees)), names = c("", "one", "two"), texts = c(3, 1, 2)),
    list(joined = c(read_tree(text = c("((a,b),c);", "((a,c),b);")), list(lone)), names = NULL, texts = c(1, 2, 3))
  )
  texts <- c("((a,b),c);", "((a,c),b);", "((b,c),a);")
  for (case in cases) {
    expect_s3_class(case$joined, "dendrokit_trees")
    expect_identical(names(case$joined), case$names)
    expect_identical(write_tree(case$joined), texts[case$texts])
  }
  refused <- list(
    list(call = quote(c(trees, 5)), message = "element 3 of the list is not a tree index but a double vector"),
    list(call = quote(c(lone, list(phylo))),
         message = "element 2 of the list is not a tree index but a phylo object: index it with tree_index()")
  )
  expect_dendrokit_errors(refused)
})

test_that("a multiPhylo is taken where a list of indexes is, its shared tip labels too", {
  skip_if_not_installed("ape")
  phylos <- ape::.compressTipLabel(ape::read.tree(text = c("((a,b),c);", "((a,c),b);")))
  names(phylos) <- c("p", "q")
  expect_identical(write_tree(phylos), c("((a,b),c);", "((a,c),b);"))
  expect_identical(names(as_phylo(phylos)), c("p", "q"))
  expect_identical(as_phylo(phylos)$q$tip.label, c("a", "b", "c"))
})
