# R operations on the tip labels of a read tree (a label vector over the
# labels' store) against the same operations on a plain character vector of
# the same strings: the first call on a freshly read tree, the second call,
# and the plain vector. Prints a markdown table.
#
# Alone, with dendrokit installed where R finds it (--quick: smaller trees):
#   Rscript bench/label_vectors.R [--quick]

suppressMessages(library(dendrokit))
bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
source(file.path(bench_dir, "measure.R"))
quick <- "--quick" %in% commandArgs(trailingOnly = TRUE)

# The text of a tree of `n` tips labelled as the Open Tree labels them, in
# clades of 1,000 below the root.
labelled_tree_text <- function(n) {
  set.seed(28)
  genera <- replicate(n %/% 20 + 1, paste(sample(letters, 8, TRUE), collapse = ""))
  labels <- sprintf("%s_%s_ott%d", sample(genera, n, TRUE), sprintf("sp%07d", sample.int(n)), sample.int(9e6, n))
  clades <- split(labels, ceiling(seq_len(n) / 1000))
  paste0("(", paste0("(", vapply(clades, paste, "", collapse = ","), ")", collapse = ","), ");")
}

# Seconds of `run` on the tip labels of a tree freshly read from `text`: the
# first call, the second, and the call on the plain vector `plain`.
first_second_plain <- function(run, text, plain) {
  labels <- read_tree(text = text)$tip_label
  c(seconds_of(function() run(labels)), seconds_of(function() run(labels)), seconds_of(function() run(plain)))
}

tips <- if (quick) 1e5 else 1e6
text <- labelled_tree_text(tips)
plain <- as_phylo(read_tree(text = text))$tip.label
# Another vector of the same strings, which identical() compares one by one.
plain_copy <- c(plain)
asked <- sample(plain, 2000)
operations <- list(
  `x == "s"` = function(x) x == "s",
  `identical(x, y)` = function(x) identical(x, plain_copy),
  `startsWith(x, "s")` = function(x) startsWith(x, "s"),
  `is.na(x)` = function(x) is.na(x),
  `setdiff(x, asked)` = function(x) setdiff(x, asked),
  `c(x, x)` = function(x) c(x, x),
  `match(2,000 labels, x)` = function(x) match(asked, x)
)
seconds <- lapply(operations, first_second_plain, text = text, plain = plain)

# A megatree's size, as a loop over gene trees matches their labels in it.
megatree_tips <- if (quick) 12300 else 123000
megatree_text <- labelled_tree_text(megatree_tips)
megatree_plain <- as_phylo(read_tree(text = megatree_text))$tip.label
megatree_asked <- sample(megatree_plain, 2000)
megatree_row <- sprintf("match(2,000 labels, x), %s tips", format(megatree_tips, big.mark = ","))
seconds[[megatree_row]] <- first_second_plain(function(x) match(megatree_asked, x), megatree_text, megatree_plain)

cat(sprintf("Tip labels of a read tree of %s tips, %s\n\n", format(tips, big.mark = ",", scientific = FALSE),
            format(Sys.time(), "%Y-%m-%d %H:%M UTC", tz = "UTC")))
cat("| operation | first call | second call | plain vector |\n|---|---|---|---|\n")
cat(sprintf("| %s | %.3f s | %.3f s | %.3f s |", names(seconds), vapply(seconds, `[`, 0, 1),
            vapply(seconds, `[`, 0, 2), vapply(seconds, `[`, 0, 3)), sep = "\n")
