test_that("phylo_beta_diversity() gives picante's phylosor, and UniFrac from the edges each pair reaches", {
  skip_if_not_installed("picante")
  for (shape in names(phylos <- diversity_phylos())) {
    phy <- phylos[[shape]]
    samp <- diversity_sites(phy)
    # Site 1 is empty: NaN with itself only, 0 (phylosor) and 1 (UniFrac)
    # beside the others, as picante gives phylosor.
    expect_equal(as.vector(phylo_beta_diversity(phy, samp)), as.vector(picante::phylosor(samp, phy)),
                 label = paste(shape, "phylosor"))
    present <- site_tips(phy, samp)
    edges <- lapply(present, covered_edges, phy = phy)
    pairs <- which(lower.tri(diag(nrow(samp))), arr.ind = TRUE)
    unifrac <- apply(pairs, 1, function(pair) {
      first <- edges[[pair[1]]]
      second <- edges[[pair[2]]]
      sum(phy$edge.length[setdiff(union(first, second), intersect(first, second))]) /
        sum(phy$edge.length[union(first, second)])
    })
    ours <- phylo_beta_diversity(phy, samp, measure = "unifrac")
    expect_equal(as.vector(ours), unifrac, label = paste(shape, "unifrac"))
    expect_identical(attr(ours, "Labels"), rownames(samp))
  }
})

test_that("phylo_beta_diversity() refuses a bad measure, and pairs of empty communities are NaN", {
  tree <- read_tree(text = "((a:1,b:2):3,c:4);")
  expect_error(phylo_beta_diversity(tree, list("a"), measure = "jaccard"), "`measure` must be one of",
               class = "dendrokit_error")
  both_empty <- phylo_beta_diversity(tree, list(x = character(), y = character(), z = "a"))
  expect_identical(as.vector(both_empty), c(NaN, 0, 0))
  expect_length(phylo_beta_diversity(tree, list(only = "a")), 0)
})
