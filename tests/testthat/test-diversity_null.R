# The null distribution of rooted PD and of MPD over every k-subset of the
# tips of a small tree, by enumeration: mean and standard deviation.
enumerated_moments <- function(phy, k) {
  tips <- length(phy$tip.label)
  distances <- ape::cophenetic.phylo(phy)
  subsets <- if (k == 0) list(integer(0)) else utils::combn(tips, k, simplify = FALSE)
  rooted_pd <- vapply(subsets, function(set) {
    sum(phy$edge.length[covered_edges(phy, phy$tip.label[set])])
  }, 1)
  mpd <- vapply(subsets, function(set) if (k < 2) NA_real_ else mean(stats::as.dist(distances[set, set])), 1)
  spread <- function(values) sqrt(mean((values - mean(values))^2))
  c(pd.rand.mean = mean(rooted_pd), pd.rand.sd = spread(rooted_pd), mpd.rand.mean = mean(mpd), mpd.rand.sd = spread(mpd))
}

test_that("the uniform null model's PD and MPD moments are exact, for every richness", {
  skip_if_not_installed("ape")
  phylos <- diversity_phylos(tips = 9)
  for (shape in names(phylos)) {
    phy <- phylos[[shape]]
    communities <- lapply(0:9, function(k) phy$tip.label[seq_len(k)])
    ours <- phylo_diversity(phy, communities, measures = c("pd", "mpd"), ses = TRUE)
    for (k in 0:9) {
      expected <- enumerated_moments(phy, k)
      expect_equal(unlist(ours[k + 1, names(expected)]), expected, label = sprintf("%s, %d tips", shape, k))
    }
    expect_equal(ours$pd.obs.z, (ours$pd - ours$pd.rand.mean) / ours$pd.rand.sd)
  }
})

test_that("null = \"shuffle\" gives picante's ses.pd(), ses.mpd() and ses.mntd() with the same seed", {
  skip_if_not_installed("picante")
  phy <- diversity_phylos()$polytomies
  samp <- diversity_sites(phy)
  distances <- ape::cophenetic.phylo(phy)
  for (weighted in c(FALSE, TRUE)) {
    ours <- phylo_diversity(phy, samp, abundance_weighted = weighted, ses = TRUE, null = "shuffle", runs = 19, seed = 7)
    theirs <- list(
      pd = withr::with_seed(7, suppressWarnings(picante::ses.pd(samp, phy, runs = 19))),
      mpd = withr::with_seed(7, picante::ses.mpd(samp, distances, abundance.weighted = weighted, runs = 19)),
      mntd = withr::with_seed(7, picante::ses.mntd(samp, distances, abundance.weighted = weighted, runs = 19))
    )
    for (measure in names(theirs)) {
      columns <- paste0(measure, c(".rand.mean", ".rand.sd", ".obs.rank", ".obs.z", ".obs.p"))
      expect_equal(ours[columns], theirs[[measure]][columns], label = sprintf("%s, weighted %s", measure, weighted))
    }
    expect_identical(ours$ntaxa, as.integer(theirs$pd$ntaxa))
  }
})

test_that("null values drawn uniformly follow the seed, leave R's random state, and are near the exact ones", {
  skip_if_not_installed("ape")
  phy <- diversity_phylos(tips = 9)$binary
  communities <- list(three = phy$tip.label[1:3], five = phy$tip.label[4:8])
  set.seed(99)
  before <- .Random.seed
  drawn <- phylo_diversity(phy, communities, include_root = FALSE, ses = TRUE, runs = 4000, seed = 3)
  expect_identical(.Random.seed, before)
  expect_identical(phylo_diversity(phy, communities, include_root = FALSE, ses = TRUE, runs = 4000, seed = 3), drawn)
  # The unrooted PD's null mean, drawn, against its value by enumeration.
  for (k in c(3, 5)) {
    subsets <- utils::combn(phy$tip.label, k, simplify = FALSE)
    spanning <- vapply(subsets, function(set) sum(ape::keep.tip(phy, set)$edge.length), 1)
    row <- if (k == 3) "three" else "five"
    expect_lt(abs(drawn[row, "pd.rand.mean"] - mean(spanning)), 4 * stats::sd(spanning) / sqrt(4000))
  }
  expect_named(drawn, c("ntaxa", "pd", "mpd", "mntd", paste0("pd.", c("rand.mean", "rand.sd", "obs.rank", "obs.z", "obs.p")),
                        paste0("mpd.", c("rand.mean", "rand.sd", "obs.z")),
                        paste0("mntd.", c("rand.mean", "rand.sd", "obs.rank", "obs.z", "obs.p"))))
})

test_that("effect sizes refuse bad runs and seeds", {
  tree <- read_tree(text = "((a:1,b:2):3,c:4);")
  for (runs in list(0, 1.5, NA, "9")) {
    expect_error(phylo_diversity(tree, list("a"), ses = TRUE, runs = runs), "`runs` must be one whole number",
                 class = "dendrokit_error")
  }
  expect_error(phylo_diversity(tree, list("a"), ses = TRUE, seed = "x"), "`seed` must be NULL or one number",
               class = "dendrokit_error")
})
