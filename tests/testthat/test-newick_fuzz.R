# Seeded random and mutated texts for the tree-text reader, and hostile
# arguments for the reading and writing routines. Every call must end in a
# value or in the refusal the routines raise, and the session must survive;
# the sanitizer and valgrind runs of the whole suite run this file too.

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
    outcome <- tryCatch(read_tree(text = rawToChar(bytes[bytes != as.raw(0)])), error = identity)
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

test_that("the reading and writing routines refuse hostile arguments without harm", {
  set.seed(20261218)
  values <- list(
    NULL, list(), list(1L, "a"), "1", NA_character_, new.env(), sum, quote(x), 1i, raw(0), as.raw(7),
    factor("a"), NA, NA_integer_, NA_real_, NaN, Inf, -1e300, 2^31, .Machine$integer.max, 0L, -1L,
    logical(0), integer(0), numeric(0), seq_len(1e4), matrix(seq_len(20), ncol = 2), matrix(1, 2, 2),
    matrix(1L, 0, 2), matrix(1L, 3, 1), array(1:8, c(2, 2, 2)), new("externalptr"),
    charToRaw("((a,b),c);"), as.raw(c(0x28, 0x00, 0x29, 0x3b)), TRUE, FALSE, c(0.5, 1.5),
    rbind(c(3L, 1L), c(3L, 2L)), rbind(c(1L, 2L), c(2L, 1L)), matrix(c(NA, 1L, 1L, NA), 2),
    cbind(c(.Machine$integer.max, -.Machine$integer.max), c(-.Machine$integer.max, 5L)), 3L, c("a", "b")
  )
  routines <- list(
    list(dendrokit:::`_dendrokit_rcpp_readTrees`, 2L),
    list(dendrokit:::`_dendrokit_rcpp_orderRowsInPreorder`, 2L),
    list(dendrokit:::`_dendrokit_rcpp_writeNewick`, 6L)
  )
  calls <- if (nzchar(Sys.getenv("DENDROKIT_UNDER_VALGRIND"))) 200L else 1000L
  for (i in seq_len(calls)) {
    routine <- routines[[sample.int(length(routines), 1)]]
    arguments <- lapply(seq_len(routine[[2]]), function(k) values[[sample.int(length(values), 1)]])
    outcome <- tryCatch(do.call(.Call, c(list(routine[[1]]), arguments), quote = TRUE), error = identity)
    if (inherits(outcome, "condition")) {
      expect_true(inherits(outcome, "dendrokit::InputError"), label = conditionMessage(outcome))
    }
  }
})
