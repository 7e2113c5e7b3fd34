test_that("phylo_diversity() takes a matrix, a data frame, a sparse Matrix or a list of tip sets alike", {
  skip_if_not_installed("ape")
  phy <- diversity_phylos()$polytomies
  samp <- diversity_sites(phy)
  present <- site_tips(phy, samp)
  names(present) <- rownames(samp)
  expected <- phylo_diversity(phy, samp)
  # samp holds integers; its doubles, its presences and the other forms
  # give the same.
  forms <- list(double = samp + 0, data_frame = as.data.frame(samp), logical = samp > 0, list = present,
                ids = lapply(present, match, phy$tip.label), repeated = lapply(present, function(set) c(set, set)))
  if (requireNamespace("Matrix", quietly = TRUE)) forms$sparse <- Matrix::Matrix(samp, sparse = TRUE)
  for (form in names(forms)) expect_equal(phylo_diversity(phy, forms[[form]]), expected, label = form)
  weighted <- phylo_diversity(phy, samp, abundance_weighted = TRUE)
  expect_equal(phylo_diversity(phy, as.data.frame(samp), abundance_weighted = TRUE), weighted)
  if (requireNamespace("Matrix", quietly = TRUE)) {
    expect_equal(phylo_diversity(phy, Matrix::Matrix(samp, sparse = TRUE), abundance_weighted = TRUE), weighted)
  }
  expect_named(phylo_diversity(phy, samp, measures = c("mntd", "pd")), c("pd", "mntd"))
})

test_that("species outside the tree are an error, or dropped with a warning, that names them", {
  tree <- read_tree(text = "((a:1,b:2):3,c:4);")
  sites <- rbind(s1 = c(a = 1, b = 1, x = 1, y = 0), s2 = c(a = 0, b = 1, x = 0, y = 2))
  expect_error(phylo_diversity(tree, sites), "`communities` names species that are no tips of the tree: \"x\", \"y\"",
               class = "dendrokit_error", fixed = TRUE)
  expect_warning(dropped <- phylo_diversity(tree, sites, missing = "drop"),
                 "dropped species that are no tips of the tree: \"x\", \"y\"", class = "dendrokit_warning", fixed = TRUE)
  expect_equal(dropped, phylo_diversity(tree, sites[, c("a", "b")]))
  expect_error(phylo_diversity(tree, list(c("a", "z"))), "\"z\"", class = "dendrokit_error")
})
