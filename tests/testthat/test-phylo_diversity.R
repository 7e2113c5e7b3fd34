test_that("phylo_diversity() gives picante's PD, MPD and MNTD, plain and weighted by abundance", {
  skip_if_not_installed("picante")
  for (shape in names(phylos <- diversity_phylos())) {
    phy <- phylos[[shape]]
    samp <- diversity_sites(phy)
    distances <- ape::cophenetic.phylo(phy)
    for (weighted in c(FALSE, TRUE)) {
      label <- sprintf("%s, weighted %s", shape, weighted)
      ours <- phylo_diversity(phy, samp, abundance_weighted = weighted)
      expect_identical(row.names(ours), rownames(samp), label = label)
      # Site 1 is empty, site 2 holds one species: PD 0 and its root
      # distance, MPD and MNTD NA, as picante gives them.
      expect_equal(ours$pd, picante::pd(samp, phy)$PD, label = paste(label, "pd"))
      expect_equal(ours$mpd, picante::mpd(samp, distances, abundance.weighted = weighted), label = paste(label, "mpd"))
      expect_equal(ours$mntd, picante::mntd(samp, distances, abundance.weighted = weighted), label = paste(label, "mntd"))
    }
    # Spanning the species only: picante's include.root = FALSE, except for
    # one species, where the subtree has no edge (0) and picante warns (NA).
    spanning <- phylo_diversity(phy, samp, measures = "pd", include_root = FALSE)
    theirs <- suppressWarnings(picante::pd(samp, phy, include.root = FALSE)$PD)
    expect_equal(spanning$pd, c(0, 0, theirs[-(1:2)]), label = paste(shape, "spanning pd"))
  }
})

test_that("phylo_diversity() refuses bad arguments as dendrokit errors", {
  tree <- read_tree(text = "((a:1,b:2):3,c:4);")
  sites <- rbind(s1 = c(a = 1, b = 1))
  cases <- list(
    list(call = quote(phylo_diversity(tree, sites, measures = "pe")), message = "`measures` must hold some of"),
    list(call = quote(phylo_diversity(tree, unname(sites))), message = "must name its columns by the tips' labels"),
    list(call = quote(phylo_diversity(tree, "a")), message = "`communities` must be a matrix or data frame"),
    list(call = quote(phylo_diversity(tree, sites * NA)), message = "`communities` holds missing values"),
    list(call = quote(phylo_diversity(tree, sites, missing = "keep")), message = "`missing` must be one of"),
    list(call = quote(phylo_diversity(tree, list(c(1, 4)))), message = "node 4 is not a tip"),
    list(call = quote(phylo_diversity(read_tree(text = "((a,b),c);"), sites)), message = "has no edge lengths")
  )
  for (case in cases) expect_error(eval(case$call), case$message, class = "dendrokit_error", fixed = TRUE)
})
