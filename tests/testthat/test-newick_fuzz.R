# Seeded random and mutated texts for the tree-text reader. Every read must
# end in trees or in a dendrokit_error, and the session must survive; the
# sanitizer and valgrind runs of the whole suite run this file too. Hostile
# arguments reach the reading and writing routines through their rows of the
# routine table (helper-routines.R), as every routine's do.

# Some fifty times slower under valgrind; a tenth of the texts still reach
# every path of the reader.
newick_fuzz_count <- if (nzchar(Sys.getenv("DENDROKIT_UNDER_VALGRIND"))) 100L else 1000L

# A text to read: a generated tree, mutated by deleting, repeating or
# inserting bytes (grammar bytes most of all), cut short, or random bytes.
fuzz_text <- function() {
  grammar <- charToRaw("(),:;'[] \n_-.e+0123456789#")
  bytes <- charToRaw(random_newick(sample.int(12, 1)))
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
# are written as none.
round_trip_fields <- function(tree) {
  phylo <- as_phylo(tree)
  lengths <- phylo$edge.length
  list(phylo$edge, phylo$tip.label, phylo$node.label, if (!all(is.nan(lengths))) lengths)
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
