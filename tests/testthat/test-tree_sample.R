# Summaries of tree files read tree by tree, against the same summaries of
# the trees read whole and selected.

# Two runs of one analysis, as MrBayes writes them: Nexus files whose
# TRANSLATE tables number the tips differently, and a Newick file; dated
# trees with polytomies and clades at many frequencies.
local_runs <- function(env = parent.frame()) {
  withr::local_seed(2929, .local_envir = env)
  taxa <- paste0("taxon_", 1:9)
  dated <- function() {
    tree <- ape::rcoal(9, tip.label = sample(taxa))
    if (runif(1) < 0.3) tree <- ape::di2multi(tree, tol = 0.15)
    tree
  }
  runs <- lapply(1:3, function(run) structure(replicate(12, dated(), simplify = FALSE), class = "multiPhylo"))
  paths <- c(withr::local_tempfile(fileext = ".nex", .local_envir = env),
             withr::local_tempfile(fileext = ".nex", .local_envir = env),
             withr::local_tempfile(fileext = ".tre", .local_envir = env))
  ape::write.nexus(runs[[1]], file = paths[1])
  # The second run's table numbers the tips in another order.
  write_tree(tree_index(runs[[2]]), paths[2], format = "nexus")
  ape::write.tree(runs[[3]], paths[3])
  paths
}

test_that("summaries of files read tree by tree are those of the trees read whole", {
  paths <- local_runs()
  selections <- list(c(0, 1), c(3, 1), c(0, 2), c(2, 3), c(0.25, 1), c(0.5, 2))
  for (colliding in c(FALSE, TRUE)) {
    withr::local_options(dendrokit.colliding_fingerprints = colliding)
    for (selection in selections) {
      skip <- selection[1]
      thin <- selection[2]
      read <- do.call(c, lapply(paths, read_tree, skip = skip, thin = thin))
      label <- sprintf("skip %s, thin %s, colliding %s", skip, thin, colliding)
      reference <- read[[length(read)]]
      for (rooted in c(TRUE, FALSE)) {
        expect_equal(clade_counts(paths, rooted = rooted, skip = skip, thin = thin), clade_counts(read, rooted = rooted),
                     label = label)
        expect_equal(clade_support(reference, paths, rooted = rooted, skip = skip, thin = thin),
                     clade_support(reference, read, rooted = rooted), label = label)
        for (p in c(0.5, 0.8, 1)) {
          expect_identical(write_tree(consensus_tree(paths, p = p, rooted = rooted, skip = skip, thin = thin)),
                           write_tree(consensus_tree(read, p = p, rooted = rooted)), label = label)
        }
      }
      from_files <- mcc_tree(paths, heights = "median", skip = skip, thin = thin)
      whole <- mcc_tree(read, heights = "median")
      expect_identical(write_tree(from_files), write_tree(whole), label = label)
      expect_equal(attributes(from_files)[c("sample_tree", "credibility", "clades")],
                   attributes(whole)[c("sample_tree", "credibility", "clades")], label = label)
      ages <- clade_ages(reference, paths, skip = skip, thin = thin)
      expected <- clade_ages(reference, read)
      expect_equal(unname(ages$ages), unname(expected$ages), label = label)
      expect_equal(ages$summary, expected$summary, label = label)
    }
  }
})

test_that("a file of trees of one node holds no clade, as a list of them holds none", {
  path <- withr::local_tempfile(fileext = ".tre")
  writeLines(c("a;", "a;"), path)
  expect_equal(clade_counts(path), clade_counts(read_tree(path)))
  expect_identical(nrow(clade_counts(path)), 0L)
})

test_that("a sample of files is refused with the reason, as a dendrokit_error", {
  paths <- local_runs()
  other <- withr::local_tempfile(fileext = ".tre")
  writeLines(c("((taxon_1,taxon_2),(taxon_3,extra));"), other)
  compressed <- withr::local_tempfile(fileext = ".tre.gz")
  connection <- gzfile(compressed, "w")
  writeLines("((a,b),c);", connection)
  close(connection)
  unmeasured <- withr::local_tempfile(fileext = ".tre")
  writeLines(c("((a:1,b:1):1,c:2);", "((a,c),b);"), unmeasured)
  broken <- withr::local_tempfile(fileext = ".tre")
  writeLines(c("((a,b),c);", "((a,b),c"), broken)
  cases <- list(
    list(quote(clade_counts(c(paths[3], other))), "the tips of tree 13 (in \""),
    list(quote(clade_counts(c(paths[3], other))), "differ from those of tree 1: it lacks \""),
    list(quote(clade_counts(c(paths[3], other))), "\" and 1 more; it has"),
    list(quote(clade_counts(c(paths[3], other))), "it has \"extra\", which tree 1 lacks"),
    list(quote(clade_support(read_tree(other), paths[1])), "the tips of `tree` differ from those of the trees of the files"),
    list(quote(clade_counts(compressed)), "is compressed (gzip); the summaries read plain files tree by tree"),
    list(quote(clade_counts(paste0(paths[1], ".missing"))), "cannot read `trees`: there is no file"),
    list(quote(consensus_tree(paths, skip = 12)), "`skip` leaves no tree in the files"),
    list(quote(clade_counts(read_tree(paths[3]), skip = 2)),
         "`skip` and `thin` select the trees of files: subset a list of trees instead"),
    list(quote(clade_counts(paths, thin = 0)), "`thin` must be a whole number from 1, not 0"),
    list(quote(mcc_tree(unmeasured)), "tree 2 has no edge lengths: heights and ages need them"),
    list(quote(clade_counts(broken)), "missing ';' at the end of the tree")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "dendrokit_error")
  }
})

test_that("an unfinished Nexus file gives its complete trees to a summary, with read_tree()'s warning", {
  path <- withr::local_tempfile(fileext = ".nex")
  writeLines(c("#NEXUS", "begin trees;", "translate 1 a, 2 b, 3 c;", "tree one = ((1:1,2:1):1,3:2);",
               "tree two = ((1:1,3:1):1,2:2);", "tree three = ((2:1,"), path)
  read <- suppressWarnings(read_tree(path))
  expected <- tryCatch(read_tree(path), warning = conditionMessage)
  for (summary in list(function(trees) clade_counts(trees), function(trees) mcc_tree(trees, heights = "mean"))) {
    warnings <- list()
    answer <- withCallingHandlers(summary(path), dendrokit_warning = function(warning) {
      warnings[[length(warnings) + 1]] <<- conditionMessage(warning)
      invokeRestart("muffleWarning")
    })
    expect_length(warnings, 1)
    expect_identical(warnings[[1]], sprintf("%s: %s", encodeString(path, quote = "\""), expected))
    if (is.data.frame(answer)) expect_equal(answer, clade_counts(read)) else expect_equal(attr(answer, "clades"),
                                                                                        attr(mcc_tree(read, heights = "mean"), "clades"))
  }
})
