# The rows of the routine table (helper-routines.R) for reading a selection
# of a text's trees and for the samples of tree files that the summaries
# read tree by tree.
routine_table <- c(routine_table, list(
  # A burn-in and a thinning of a few random trees; Inf only counts them.
  `_dendrokit_rcpp_readTreeSample` = routine_row(
    draw = function(pool) {
      text <- or_hostile(charToRaw(paste(vapply(seq_len(sample.int(4, 1)), function(tree) random_newick(sample.int(6, 1)),
                                                ""), collapse = "\n")))
      skip <- sample(c(0, 1, 2, 5, Inf, -1, 0.5), 1)
      no_tree_call(list(text, or_hostile(runif(1) < 0.5), or_hostile(skip), or_hostile(sample(c(1, 2, 3, 0), 1))))
    },
    answers = "list",
    check = function(args, answer) {
      seen <- answer$trees_seen
      if (!is.numeric(seen) || length(seen) != 1 || length(answer$trees) > seen) "no count of the trees seen" else ""
    }
  ),
  # A small file sample, or a path that is no file; its counts, or any
  # value for its handle.
  `_dendrokit_rcpp_openTreeFiles` = routine_row(
    draw = function(pool) {
      path <- tempfile(fileext = ".tre")
      writeLines(c("((a:1,b:1):1,c:2);", "((a:1,c:1):1,b:2);", "((b:1,c:1):1,a:2);"), path)
      paths <- if (runif(1) < 0.2) paste0(path, ".missing") else path
      no_tree_call(list(or_hostile(paths), or_hostile(sample(c(0, 1, 0.5, 3), 1)), or_hostile(sample(c(1, 2), 1))))
    },
    answers = "list"
  ),
  `_dendrokit_rcpp_treeFileCounts` = routine_row(
    draw = function(pool) {
      path <- tempfile(fileext = ".tre")
      writeLines(c("((a:1,b:1):1,c:2);", "((a:1,c:1):1,b:2);"), path)
      no_tree_call(list(or_hostile(.Call(dendrokit:::`_dendrokit_rcpp_openTreeFiles`, path, 0, 1)$sample)))
    },
    answers = "list"
  )
))
