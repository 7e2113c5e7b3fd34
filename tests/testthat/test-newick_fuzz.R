# Seeded random and mutated texts for the tree-text reader. Every read must
# end in trees or in a dendrokit_error, and the session must survive; the
# sanitizer and valgrind runs of the whole suite run this file too. Hostile
# arguments reach the reading and writing routines through their rows of the
# routine table (helper-routines.R), as every routine's do.

# Some fifty times slower under valgrind; a tenth of the texts still reach
# every path of the reader.
newick_fuzz_count <- case_count(1000L, 100L)

# A text to read: a generated tree or text of several (random_tree_text(),
# Newick or Nexus), mutated by deleting, repeating or inserting bytes
# (grammar bytes most of all), cut short, or random bytes.
fuzz_text <- function() {
  grammar <- charToRaw("(),:;'[] \n_-.e+0123456789#")
  text <- if (runif(1) < 0.3) random_tree_text(sample(1:3, 1), runif(1) < 0.4)$text else random_newick(sample.int(12, 1))
  bytes <- charToRaw(text)
  pick <- runif(1)
  if (pick < 0.1) return(as.raw(sample(0:255, sample(0:60, 1), replace = TRUE)))
  if (pick < 0.2) return(bytes[seq_len(sample.int(length(bytes), 1) - 1L)])
  if (pick < 0.25) return(c(charToRaw("#NEXUS\nbegin trees;\ntranslate 1 a, 2 'b c';\ntree x = "), bytes,
                            if (runif(1) < 0.7) charToRaw("\nend;")))
  for (edit in seq_len(sample.int(4, 1))) {
    at <- sample.int(length(bytes) + 1L, 1)
    pick <- runif(1)
    insert <- if (pick < 0.8) sample(grammar, sample.int(3, 1), replace = TRUE) else as.raw(sample(0:255, 1))
    bytes <- if (pick < 0.4 && at <= length(bytes)) bytes[-at] else append(bytes, insert, at - 1L)
  }
  bytes
}

# What a write and a read keep: all but lengths that are all missing, which
# are written as none, and the numbering of tips, which Newick gives in the
# order they appear where a Nexus TRANSLATE table may give another: tips
# are renumbered in the order of their rows.
round_trip_fields <- function(tree) {
  phylo <- as_phylo(tree)
  lengths <- phylo$edge.length
  edge <- phylo$edge
  tips <- length(phylo$tip.label)
  is_tip <- edge[, 2] <= tips
  in_order <- integer(tips)
  in_order[edge[is_tip, 2]] <- seq_len(sum(is_tip))
  edge[is_tip, 2] <- in_order[edge[is_tip, 2]]
  list(edge, phylo$tip.label[order(in_order)], phylo$node.label, if (!all(is.nan(lengths))) lengths)
}

test_that("random and mutated texts read as trees that write back the same, or fail as dendrokit_error", {
  set.seed(20261217)
  read_count <- 0L
  for (i in seq_len(newick_fuzz_count)) {
    bytes <- fuzz_text()
    # Nexus texts without their END; read as unfinished files, with a warning.
    outcome <- withCallingHandlers(
      tryCatch(read_tree(text = rawToChar(bytes[bytes != as.raw(0)])), error = identity),
      dendrokit_warning = function(warning) invokeRestart("muffleWarning")
    )
    if (inherits(outcome, "condition")) {
      expect_s3_class(outcome, "dendrokit_error")
      next
    }
    read_count <- read_count + 1L
    trees <- if (inherits(outcome, "dendrokit_tree")) list(outcome) else outcome
    for (tree in trees) {
      again <- read_tree(text = write_tree(tree))
      expect_identical(round_trip_fields(again), round_trip_fields(tree))
    }
  }
  # Enough of the mutated texts are still trees for the round trip to count.
  expect_gt(read_count, newick_fuzz_count / 10)
})

# Generated texts are some five times slower to check than mutated ones.
generated_text_count <- case_count(300L, 30L)

# The fields of a read tree that random_tree_text() gives.
read_fields <- function(tree) {
  list(edge = unname(tree$edge), tip_label = tree$tip_label, node_label = tree$node_label,
       edge_length = tree$edge_length, root_edge = tree$root_edge)
}

test_that("generated texts of several trees, every production combined, read as the trees they spell", {
  set.seed(20261218)
  # Checked with identical() first, and with testthat's comparison (which
  # shows the difference, but costs a few milliseconds) only on a mismatch.
  expect_same <- function(ours, theirs, label, tolerance = NULL) {
    same <- if (is.null(tolerance)) identical(ours, theirs) else isTRUE(all.equal(ours, theirs, tolerance = tolerance))
    if (same) return(succeed())
    if (is.null(tolerance)) expect_identical(ours, theirs, label = label) else expect_equal(ours, theirs, label = label)
  }
  for (i in seq_len(generated_text_count)) {
    nexus <- i %% 3 == 0
    generated <- random_tree_text(sample(1:4, 1), nexus)
    read <- read_tree(text = generated$text)
    trees <- if (inherits(read, "dendrokit_tree")) list(read) else read
    expected <- lapply(generated$expected, function(tree) structure(tree, keys = NULL))
    label <- paste0(if (nexus) "Nexus" else "Newick", " text ", i, ":\n", generated$text)
    expect_same(length(trees), length(expected), label)
    if (nexus && length(trees) > 1) expect_same(names(trees), names(expected), label)
    ours <- lapply(unname(trees), read_fields)
    expect_same(lapply(ours, `[`, c("edge", "tip_label", "node_label")),
                lapply(unname(expected), `[`, c("edge", "tip_label", "node_label")), label)
    # Lengths read correctly rounded, where as.numeric() may be an ulp off;
    # all.equal() does not tell NA from NaN, so where NaN stands is compared.
    lengths_of <- function(fields) lapply(fields, `[`, c("edge_length", "root_edge"))
    nan_at <- function(fields) rapply(lengths_of(fields), is.nan, how = "list")
    expect_same(lengths_of(ours), lengths_of(unname(expected)), label, tolerance = 1e-15)
    expect_same(nan_at(ours), nan_at(unname(expected)), label)
    for (tree in trees) {
      text <- write_tree(tree)
      again <- read_tree(text = text)
      expect_same(write_tree(again), text, label)
      expect_same(round_trip_fields(again), round_trip_fields(tree), label)
    }
  }
})
