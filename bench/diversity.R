# phylo_diversity() and node_distance_matrix() against their peers, for the
# targets of the diversity measures:
# - PD per community on rtree(2e4) against picante::pd(), which prunes the
#   tree once per community;
# - PD of 10,000 communities of 10 to 500 species on rtree(1e6);
# - MPD and MNTD of 1,000 communities on rtree(2e4) against picante::mpd()
#   and mntd(), the matrix of tip distances they take included (castor's,
#   which holds the tips alone, where castor is installed);
# - MPD and MNTD of 1,000 communities on rtree(1e6), with the process's
#   peak memory;
# - the exact effect sizes of PD and MPD for 1,000 communities against
#   picante::ses.pd() and ses.mpd() with 999 runs (picante timed on fewer
#   communities or runs, and scaled to 1,000 communities and 999 runs: its
#   time is one call per community per run, plus one shuffle per run);
# - phylo_beta_diversity() of all pairs of 200 communities against
#   picante::phylosor() (timed on a few, scaled by the pairs);
# - node_distance_matrix() of 2,000 tips of a 123,000-tip tree against
#   castor::get_all_pairwise_distances() (castor:: only, never attached).
# Communities are random tips of the tree (richness uniform on 10 to 500,
# or 10 to 100 on the smaller tree), abundances from a Poisson draw. Times
# are medians of `reps` runs after a garbage collection; dendrokit's index
# is built beforehand, and its first call (root distances and ranked tree)
# is timed apart where it matters.
#
# With dendrokit, ape and picante (and castor) installed where R finds them:
#   Rscript bench/diversity.R [--quick]
suppressPackageStartupMessages({
  library(dendrokit)
  library(ape)
})
bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
source(file.path(bench_dir, "samples.R"))
source(file.path(bench_dir, "measure.R"))

quick <- "--quick" %in% commandArgs(trailingOnly = TRUE)
reps <- if (quick) 1 else 3
has_picante <- requireNamespace("picante", quietly = TRUE)
has_castor <- requireNamespace("castor", quietly = TRUE)

# The process's resident memory now and its peak since the last reset
# (writing 5 to clear_refs resets the peak, on Linux), in MB.
memory_mb <- function(field) {
  status <- readLines("/proc/self/status")
  as.numeric(sub("[^0-9]*([0-9]+).*", "\\1", grep(paste0("^", field), status, value = TRUE))) / 1024
}
reset_peak_memory <- function() try(writeLines("5", "/proc/self/clear_refs"), silent = TRUE)

rows <- list()
report <- function(target, dendrokit, peer = NA_character_, peer_seconds = NA_real_, note = "") {
  rows[[length(rows) + 1L]] <<- data.frame(target = target, dendrokit_seconds = dendrokit, peer = peer,
                                           peer_seconds = peer_seconds, times_faster = peer_seconds / dendrokit,
                                           note = note)
  cat(sprintf("%-60s dendrokit %.6g s; %s %.6g s; x%.6g %s\n", target, dendrokit, peer, peer_seconds,
              peer_seconds / dendrokit, note))
}

# rtree(1e6): PD of 10,000 communities, MPD and MNTD of 1,000; first, so
# that the memory it reports is that of this tree, its index and the call.
large_tips <- if (quick) 1e5 else 1e6
set.seed(3)
large <- ape::rtree(large_tips)
large_index <- tree_index(large)
rm(large)
large_communities <- random_communities(large_tips, 10000, 10, 500, seed = 4)
first_call <- seconds_of(function() phylo_diversity(large_index, large_communities[1], measures = "pd"))
report(sprintf("first call on rtree(%d): root distances and ranked tree", large_tips), first_call)
large_pd <- median_seconds(function() phylo_diversity(large_index, large_communities, measures = "pd"), reps)
report(sprintf("PD of 10,000 communities of 10-500 species, rtree(%d)", large_tips), large_pd)
if (requireNamespace("Matrix", quietly = TRUE)) {
  sparse <- Matrix::sparseMatrix(i = rep(seq_along(large_communities), lengths(large_communities)),
                                 j = unlist(large_communities), x = 1, dims = c(10000, large_tips),
                                 dimnames = list(NULL, large_index$tip_label))
  sparse_pd <- median_seconds(function() phylo_diversity(large_index, sparse, measures = "pd"), reps)
  report(sprintf("PD of 10,000 communities, rtree(%d), sparse Matrix", large_tips), sparse_pd)
}
large_means <- median_seconds(function() phylo_diversity(large_index, large_communities[1:1000], measures = c("mpd", "mntd")), reps)
gc(verbose = FALSE)
before <- memory_mb("VmRSS")
reset_peak_memory()
invisible(phylo_diversity(large_index, large_communities[1:1000], measures = c("mpd", "mntd")))
report(sprintf("MPD and MNTD of 1,000 communities, rtree(%d)", large_tips), large_means,
       note = sprintf("process memory %.0f MB before the call, peak %.0f MB during it", before, memory_mb("VmHWM")))

# rtree(2e4): PD, MPD and MNTD of 1,000 communities against picante.
small_tips <- if (quick) 2000 else 20000
set.seed(1)
small <- ape::rtree(small_tips)
small_index <- tree_index(small)
small_communities <- random_communities(small_tips, 1000, 10, 100, seed = 2)
samp <- site_matrix(small, small_communities)
invisible(phylo_diversity(small_index, samp[1:2, ], measures = "pd"))
pd_seconds <- median_seconds(function() phylo_diversity(small_index, samp, measures = "pd"), reps)
if (has_picante) {
  picante_communities <- if (quick) 5 else 20
  picante_pd <- median_seconds(function() picante::pd(samp[seq_len(picante_communities), ], small), 1)
  report(sprintf("PD per community, rtree(%d), dense site matrix", small_tips), pd_seconds / 1000, "picante::pd",
         picante_pd / picante_communities, sprintf("picante timed on %d communities", picante_communities))
}
pd_list_seconds <- median_seconds(function() phylo_diversity(small_index, small_communities, measures = "pd"), reps)
report(sprintf("PD per community, rtree(%d), list of tip ids", small_tips), pd_list_seconds / 1000)

mpd_seconds <- median_seconds(function() phylo_diversity(small_index, samp, measures = "mpd"), reps)
mntd_seconds <- median_seconds(function() phylo_diversity(small_index, samp, measures = "mntd"), reps)
if (has_picante) {
  # ape::cophenetic.phylo() fills the matrix of all nodes first (12.8 GB
  # for 20,000 tips), more than this machine can spare beside the rest:
  # castor's matrix of the tips alone (3.2 GB) stands in for it.
  tip_matrix <- function() {
    if (!has_castor) return(ape::cophenetic.phylo(small))
    matrix <- castor::get_all_pairwise_distances(small, only_clades = seq_len(small_tips))
    dimnames(matrix) <- list(small$tip.label, small$tip.label)
    matrix
  }
  cophenetic_seconds <- seconds_of(function() distances <<- tip_matrix())
  picante_mpd <- median_seconds(function() picante::mpd(samp, distances), 1)
  picante_mntd <- median_seconds(function() picante::mntd(samp, distances), 1)
  report(sprintf("MPD of 1,000 communities, rtree(%d)", small_tips), mpd_seconds, "picante::mpd + tip matrix",
         picante_mpd + cophenetic_seconds, sprintf("tip matrix %.3f s", cophenetic_seconds))
  report(sprintf("MNTD of 1,000 communities, rtree(%d)", small_tips), mntd_seconds, "picante::mntd + tip matrix",
         picante_mntd + cophenetic_seconds, sprintf("tip matrix %.3f s", cophenetic_seconds))
}

# Exact effect sizes of PD and MPD: picante's ses.*() cost one call of
# pd() or mpd() over all the communities per run, plus the observed one.
ses_pd_seconds <- median_seconds(function() phylo_diversity(small_index, samp, measures = "pd", ses = TRUE), reps)
ses_mpd_seconds <- median_seconds(function() phylo_diversity(small_index, samp, measures = "mpd", ses = TRUE), reps)
if (has_picante) {
  runs <- 2
  picante_ses_pd <- seconds_of(function() suppressWarnings(picante::ses.pd(samp[seq_len(picante_communities), ], small, runs = runs)))
  scaled <- picante_ses_pd * (1000 / picante_communities) * (999 + 1) / (runs + 1)
  report(sprintf("exact SES of PD, 1,000 communities, rtree(%d)", small_tips), ses_pd_seconds,
         "picante::ses.pd, 999 runs", scaled,
         sprintf("scaled from %d communities x %d runs (%.3f s)", picante_communities, runs, picante_ses_pd))
  picante_ses_mpd <- seconds_of(function() picante::ses.mpd(samp, distances, runs = runs))
  scaled <- picante_ses_mpd * (999 + 1) / (runs + 1)
  report(sprintf("exact SES of MPD, 1,000 communities, rtree(%d)", small_tips), ses_mpd_seconds,
         "picante::ses.mpd, 999 runs", scaled, sprintf("scaled from %d runs (%.3f s)", runs, picante_ses_mpd))
  rm(distances)
}
# phylosor of every pair of 200 communities: picante's phylosor() takes
# the PD of each pair's union by pd(), pruning the tree once per pair.
pairs_seconds <- median_seconds(function() phylo_beta_diversity(small_index, samp[1:200, ]), reps)
if (has_picante) {
  picante_sites <- if (quick) 4 else 8
  picante_pairs <- seconds_of(function() picante::phylosor(samp[seq_len(picante_sites), ], small))
  scaled <- picante_pairs * (200 * 199) / (picante_sites * (picante_sites - 1))
  report(sprintf("phylosor of all pairs of 200 communities, rtree(%d)", small_tips), pairs_seconds,
         "picante::phylosor", scaled, sprintf("scaled from %d communities (%.3f s)", picante_sites, picante_pairs))
}
ses_mntd_seconds <- median_seconds(function() phylo_diversity(small_index, samp, measures = "mntd", ses = TRUE), 1)
report(sprintf("SES of MNTD, 999 uniform draws, 1,000 communities, rtree(%d)", small_tips), ses_mntd_seconds)

# node_distance_matrix() of 2,000 tips of a 123,000-tip tree.
set.seed(5)
castor_tree <- ape::rtree(if (quick) 12300 else 123000)
castor_index <- tree_index(castor_tree)
picked <- sample.int(length(castor_tree$tip.label), 2000)
invisible(node_distance_matrix(castor_index, picked[1:2]))
matrix_seconds <- median_seconds(function() node_distance_matrix(castor_index, picked), reps)
if (has_castor) {
  castor_seconds <- median_seconds(function() castor::get_all_pairwise_distances(castor_tree, only_clades = picked), reps)
  report("node_distance_matrix(), 2,000 tips of rtree(123000)", matrix_seconds,
         "castor::get_all_pairwise_distances", castor_seconds)
} else {
  report("node_distance_matrix(), 2,000 tips of rtree(123000)", matrix_seconds)
}

cat("\n")
table <- do.call(rbind, rows)
print(knitr::kable(table, digits = 6))
