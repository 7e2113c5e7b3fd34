test_that("mcc_tree() picks the tree and the score that phangorn::maxCladeCred() picks", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  for (seed in 1:3) {
    phylos <- mixed_sample(seed, tips = 10, trees = 15)
    plain <- structure(lapply(phylos, ape::collapse.singles), class = "multiPhylo")
    scores <- phangorn::maxCladeCred(plain, tree = FALSE)
    mcc <- mcc_tree(phylos)
    expect_identical(attr(mcc, "sample_tree"), which.max(scores))
    expect_equal(attr(mcc, "credibility"), max(scores))
    # The sum of frequencies, from the clade counts.
    counts <- clade_counts(phylos)
    sums <- vapply(phylos, function(phylo) {
      mine <- clade_key(clade_counts(list(tree_index(phylo)))$tips)
      sum(counts$frequency[match(mine, clade_key(counts$tips))])
    }, 0)
    summed <- mcc_tree(phylos, score = "sum")
    expect_identical(attr(summed, "sample_tree"), which.max(sums))
    expect_equal(attr(summed, "credibility"), max(sums))
    expect_identical(attr(mcc, "clades")$frequency, unname(clade_support(phylos[[which.max(scores)]], phylos)))
  }
})

test_that("among trees of the same clades, whatever the order of their nodes, the first is chosen", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  for (seed in 1:3) {
    phylos <- mixed_sample(seed, tips = 30, trees = 12)
    chosen <- attr(mcc_tree(phylos), "sample_tree")
    # The chosen tree again at the end, its children in the other order.
    turned <- ape::rotateConstr(phylos[[chosen]], rev(phylos[[chosen]]$tip.label))
    both <- c(phylos, turned)
    for (score in c("log", "sum")) {
      mcc <- mcc_tree(both, score = score)
      expect_identical(attr(mcc, "sample_tree"), attr(mcc_tree(phylos, score = score), "sample_tree"))
    }
  }
})

test_that("clade ages are the heights of the tips' common ancestors, as ape finds them, in every tree", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  phylos <- mixed_sample(8, tips = 9, trees = 10)
  reference <- phylos[[4]]
  ages <- clade_ages(reference, phylos)
  inner <- length(reference$tip.label) + seq_len(reference$Nnode)
  tips <- lapply(inner, function(node) ape::extract.clade(reference, node)$tip.label)
  expected <- vapply(phylos, function(phylo) {
    depths <- ape::node.depth.edgelength(phylo)
    vapply(tips, function(set) max(depths) - depths[ape::getMRCA(phylo, set)], 0)
  }, numeric(length(inner)))
  expect_equal(unname(ages$ages), unname(expected))
  expect_identical(rownames(ages$ages), as.character(inner))
  monophyletic <- vapply(phylos, function(phylo) {
    vapply(tips, function(set) ape::is.monophyletic(phylo, set, reroot = FALSE), TRUE)
  }, logical(length(inner)))
  expect_equal(ages$summary$monophyletic, rowMeans(monophyletic))
  expect_equal(ages$summary$age_mean, rowMeans(expected))
  # The MCC tree's heights: over the trees that hold each clade.
  mcc <- mcc_tree(phylos, heights = "mean")
  clades <- attr(mcc, "clades")
  expect_equal(node_age(mcc, clades$node), clades$height_mean)
  chosen <- clade_ages(phylos[[attr(mcc, "sample_tree")]], phylos)
  held_mean <- vapply(seq_len(nrow(chosen$ages)), function(row) {
    mean(chosen$ages[row, vapply(phylos, function(phylo) {
      clade <- ape::extract.clade(as_phylo(mcc), clades$node[row])$tip.label
      ape::is.monophyletic(phylo, clade, reroot = FALSE)
    }, TRUE)])
  }, 0)
  expect_equal(clades$height_mean, held_mean)
})

test_that("the 95% HPD interval is the shortest one that holds 95% of the values", {
  cases <- list(
    # 41 values: 39 gaps, as round(0.95 * 41) takes them.
    list(values = c(1000, 1:40), interval = c(1, 40)),
    list(values = c(3, 3), interval = c(3, 3)),
    list(values = 7, interval = c(7, 7)),
    list(values = c(0, 10, 11, 12), interval = c(0, 12))
  )
  # Each value the age of the clade (a, b) in one tree of the sample.
  for (case in cases) {
    texts <- sprintf("((a:%s,b:%s):1,c:%s);", case$values, case$values, case$values + 1)
    trees <- lapply(texts, function(text) read_tree(text = text))
    summary <- clade_ages(trees[[1]], trees)$summary
    expect_identical(unlist(summary[summary$node == 5, c("age_lower", "age_upper")], use.names = FALSE), case$interval)
  }
})

test_that("the summaries of many ages are R's mean and median and the shortest 95% interval", {
  shortest_interval <- function(values) {
    values <- sort(values)
    gap <- max(1, min(length(values) - 1, round(length(values) * 0.95)))
    starts <- seq_len(length(values) - gap)
    best <- which.min(values[starts + gap] - values[starts])
    c(values[best], values[best + gap])
  }
  withr::local_seed(29)
  # Sizes above and below the few hundred values that are sorted whole; a
  # far value that puts the median in the tail's bucket; many ties.
  cases <- list(runif(1001), runif(1000, 5, 6), c(1e6, runif(599)), rep(c(1, 2, 2.5), 200), runif(300))
  for (values in cases) {
    texts <- sprintf("((a:%.17g,b:%.17g):1,c:%.17g);", values, values, values + 1)
    ages <- clade_ages(read_tree(text = texts[1]), read_tree(text = texts))
    row <- which(ages$summary$node == 5)
    held <- ages$ages[row, ]
    expect_identical(ages$summary$age_mean[row], mean(held))
    expect_identical(ages$summary$age_median[row], stats::median(held))
    expect_identical(c(ages$summary$age_lower[row], ages$summary$age_upper[row]), shortest_interval(held))
  }
})

test_that("ages without lengths, and choices that are not offered, are refused", {
  trees <- read_tree(text = c("((a:1,b:1):1,c:2);", "((a,b),c);"))
  expect_dendrokit_errors(list(
    list(call = quote(clade_ages(trees[[1]], trees)), message = "tree 2 has no edge lengths: heights and ages need them"),
    list(call = quote(mcc_tree(trees, heights = "mean")),
         message = "tree 2 has no edge lengths: heights and ages need them"),
    list(call = quote(mcc_tree(trees, score = "product")),
         message = "`score` must be one of \"log\", \"sum\", not \"product\"")
  ))
  kept <- mcc_tree(trees)
  expect_true(all(is.na(attr(kept, "clades")$height_mean)))
})
