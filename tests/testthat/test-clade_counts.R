# The samples mix polytomies, a node of one child, tips numbered in other
# orders, and clades at many frequencies (see helper-samples.R).
sample_cases <- list(
  list(seed = 1, tips = 9, trees = 12),
  list(seed = 2, tips = 6, trees = 30),
  list(seed = 3, tips = 14, trees = 7)
)

# The sample as the reader gives it (labels in native stores) and as a
# multiPhylo.
both_inputs <- function(phylos) {
  list(read = read_tree(text = ape::write.tree(phylos)), multiPhylo = phylos)
}

test_that("clades and splits are counted as ape and phangorn count them, nodes of one child once", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  for (case in sample_cases) {
    phylos <- do.call(mixed_sample, case)
    for (input in both_inputs(phylos)) {
      clades <- clade_counts(input)
      expect_identical(counts_by_key(clade_key(clades$tips), clades$count), ape_clade_counts(phylos))
      expect_identical(clades$frequency, clades$count / length(phylos))
      expect_identical(clades$size, lengths(clades$tips))
      splits <- clade_counts(input, rooted = FALSE)
      expect_identical(counts_by_key(clade_key(splits$tips), splits$count), phangorn_split_counts(phylos))
      expect_false(any(vapply(splits$tips, function(side) phylos[[1]]$tip.label[1] %in% side, TRUE)))
    }
  }
})

test_that("clades whose fingerprints all collide are still told apart, by their parts or their tips", {
  # In the second tree, (c,(d,e)) is checked against ((a,b),c), whose part
  # (a,b) the tree holds, entered before it (the index's order takes the last
  # child first, and the ranks are entered backwards): whole, and outside.
  tiny <- read_tree(text = c("(((a,b),c),(d,e));", "((a,b),(c,(d,e)));"))
  colliding <- withr::with_options(list(dendrokit.colliding_fingerprints = TRUE), clade_counts(tiny))
  expect_identical(colliding, clade_counts(tiny))
  expect_identical(clade_key(colliding$tips), c("a b c d e", "a b", "d e", "a b c", "c d e"))
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  phylos <- mixed_sample(4, tips = 8, trees = 15)
  for (rooted in c(TRUE, FALSE)) {
    fingerprinted <- clade_counts(phylos, rooted)
    colliding <- withr::with_options(list(dendrokit.colliding_fingerprints = TRUE), clade_counts(phylos, rooted))
    expect_identical(colliding, fingerprinted)
    support <- withr::with_options(list(dendrokit.colliding_fingerprints = TRUE),
                                   clade_support(phylos[[2]], phylos, rooted))
    expect_identical(support, clade_support(phylos[[2]], phylos, rooted))
  }
})

test_that("clade_support() gives the fraction of trees that ape::prop.clades() and TreeTools count", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  for (case in sample_cases) {
    phylos <- do.call(mixed_sample, case)
    plain <- lapply(phylos, ape::collapse.singles)
    for (reference in list(phylos[[2]], phylos[[5]])) {
      rooted <- clade_support(reference, phylos)
      expect_identical(unname(rooted), ape::prop.clades(reference, plain, rooted = TRUE) / length(phylos))
      expect_identical(names(rooted), as.character(length(reference$tip.label) + seq_len(reference$Nnode)))
      # ape gives NA to one of the two children of the root, whose split is
      # the other's.
      unrooted <- clade_support(reference, phylos, rooted = FALSE)
      ape_unrooted <- ape::prop.clades(reference, plain, rooted = FALSE) / length(phylos)
      known <- !is.na(ape_unrooted)
      expect_equal(unname(unrooted[known]), ape_unrooted[known])
      expect_lte(sum(!known), 1)
      if (requireNamespace("TreeTools", quietly = TRUE)) {
        frequency <- TreeTools::SplitFrequency(reference, structure(plain, class = "multiPhylo"))
        expect_equal(unname(unrooted[names(frequency)]), unname(frequency) / length(phylos))
      }
    }
    labelled <- clade_support(phylos[[1]], phylos, as_tree = TRUE)
    expect_identical(node_label(labelled, names(clade_support(phylos[[1]], phylos))),
                     sprintf("%.4g", clade_support(phylos[[1]], phylos)))
  }
})

test_that("consensus_tree() has the clades that ape::consensus() has, labelled with their frequencies", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  for (case in sample_cases) {
    phylos <- do.call(mixed_sample, case)
    plain <- structure(lapply(phylos, ape::collapse.singles), class = "multiPhylo")
    for (p in c(0.5, 0.6, 0.75, 1)) {
      for (rooted in c(TRUE, FALSE)) {
        ours <- consensus_tree(phylos, p = p, rooted = rooted)
        theirs <- ape::consensus(plain, p = p, rooted = rooted)
        theirs$node.label <- NULL
        expect_identical(sort(clade_key(clade_counts(list(ours), rooted)$tips)),
                         sort(clade_key(clade_counts(list(tree_index(theirs)), rooted)$tips)),
                         label = sprintf("p = %s, rooted = %s", p, rooted))
        counts <- clade_counts(phylos, rooted)
        inner <- seq_len(ours$node_count - length(ours$tip_label)) + length(ours$tip_label)
        tips <- lapply(descendants(ours, inner[-1], tips_only = TRUE), function(ids) node_label(ours, ids))
        frequency <- counts$frequency[match(clade_key(tips), clade_key(counts$tips))]
        expect_identical(node_label(ours, inner), sprintf("%.4g", c(1, frequency)))
      }
    }
  }
})

test_that("tips are matched by label whatever their numbers, and a node of one child is its child's clade", {
  trees <- read_tree(text = c("((a,b),(c,d));", "((d,c),(b,a));", "(((b,a)),c,d);", "((a,c),(b,d));"))
  clades <- clade_counts(trees)
  expect_identical(clades$count, c(4L, 3L, 2L, 1L, 1L))
  expect_identical(clades$tips, list(c("a", "b", "c", "d"), c("a", "b"), c("c", "d"), c("a", "c"), c("b", "d")))
  # Unrooted, ((a,b),(c,d)) is one split, named by the side without a.
  splits <- clade_counts(trees, rooted = FALSE)
  expect_identical(splits$tips, list(c("c", "d"), c("b", "d")))
  expect_identical(splits$count, c(3L, 1L))
})

test_that("trees of one tip hold no clade of two tips or more", {
  one_tip <- read_tree(text = c("a;", "a;"))
  expect_identical(nrow(clade_counts(one_tip)), 0L)
  expect_identical(nrow(clade_counts(one_tip, rooted = FALSE)), 0L)
  expect_identical(as.vector(tree_distance(one_tip)), 0)
})

test_that("a sample that cannot be summarised is refused, naming the fault", {
  trees <- read_tree(text = c("((a,b),c);", "((a,b),(c,x));", "((a,b),d);"))
  unlabelled <- tree_index(rbind(c(1, 2), c(1, 3)))
  expect_dendrokit_errors(list(
    list(call = quote(clade_counts(list())), message = "`trees` holds no tree"),
    list(call = quote(clade_counts(trees[[1]])), message = "`trees` must be a list of tree indexes or a multiPhylo"),
    list(call = quote(clade_counts(trees[c(1, 2)])),
         message = "the tips of tree 2 differ from those of tree 1: it has \"x\", which tree 1 lacks"),
    list(call = quote(clade_counts(trees[c(1, 3)])),
         message = "the tips of tree 2 differ from those of tree 1: it lacks \"c\"; it has \"d\", which tree 1 lacks"),
    list(call = quote(clade_counts(read_tree(text = c("((a,b),a);", "((a,b),c);")))),
         message = "tree 1 has tip labels more than once: \"a\""),
    list(call = quote(clade_counts(list(trees[[1]], unlabelled))),
         message = "tree 2 has no tip labels: the summaries match tips by label"),
    list(call = quote(clade_support(trees[[2]], trees[c(1, 1)])),
         message = "the tips of tree 1 of `trees` differ from those of `tree`: it lacks \"x\""),
    list(call = quote(consensus_tree(trees[c(1, 1)], p = 0.4)), message = "`p` must be one number from 0.5 to 1, not 0.4"),
    list(call = quote(consensus_tree(trees[c(1, 1)], p = NA)), message = "`p` must be one number from 0.5 to 1, not NA"),
    list(call = quote(clade_counts(trees, rooted = NA)), message = "`rooted` must be TRUE or FALSE")
  ))
})
