# Trees for the diversity measures, as phylo objects: binary, with
# polytomies and zero-length edges, and ultrametric.
diversity_phylos <- function(tips = 40) {
  withr::local_seed(20270104)
  binary <- ape::rtree(tips)
  zeros <- ape::rtree(tips)
  zeros$edge.length[sample.int(nrow(zeros$edge), tips %/% 4)] <- 0
  polytomies <- ape::di2multi(zeros, tol = 1e-12)
  list(binary = binary, polytomies = polytomies, ultrametric = ape::rcoal(tips))
}

# Sites by species of a tree's tips, abundances from 0 up, with an empty
# site and a site of one species first.
diversity_sites <- function(phy, sites = 8) {
  withr::local_seed(20270105)
  tips <- length(phy$tip.label)
  samp <- matrix(stats::rpois(sites * tips, 0.4), sites, tips,
                 dimnames = list(paste0("site", seq_len(sites)), phy$tip.label))
  samp[1:2, ] <- 0
  samp[2, 3] <- 2
  samp
}

# The tips (labels) present at each site of a sites x species matrix.
site_tips <- function(phy, samp) {
  lapply(seq_len(nrow(samp)), function(site) phy$tip.label[samp[site, ] > 0])
}

# The edges (by row) from the root down to some tips (labels) of a phylo
# object: their lengths sum to the tips' rooted PD.
covered_edges <- function(phy, tips) {
  root <- length(phy$tip.label) + 1L
  nodes <- unique(unlist(lapply(match(tips, phy$tip.label), function(tip) ape::nodepath(phy, root, tip))))
  which(phy$edge[, 2] %in% nodes)
}
