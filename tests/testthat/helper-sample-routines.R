# The rows of the routine table (helper-routines.R) for reading a selection
# of a text's trees, for the samples of tree files that the summaries read
# tree by tree, and for the routines that date clades, over a list of trees
# or a file sample.

# A file sample of a few of the texts of dated trees (now and then one
# without lengths), and its tips' labels.
draw_file_sample <- function(texts) {
  path <- tempfile(fileext = ".tre")
  writeLines(sample(c(texts, "((a,b),(c,d));"), sample.int(3, 1), replace = TRUE), path)
  .Call(dendrokit:::`_dendrokit_rcpp_openTreeFiles`, path, 0, 1)
}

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
  ),
  # Half of the calls undated; the others with the indexes of trees read
  # with lengths, or lists of their edge matrix and lengths, each now and
  # then any value; or a file sample.
  `_dendrokit_rcpp_cladeCredibility` = routine_row(
    draw = function(pool) {
      if (runif(1) < 0.5) {
        sample <- draw_sample()
        return(no_tree_call(list(sample$handles, sample$codes, or_hostile(runif(1) < 0.3), or_hostile(runif(1) < 0.5),
                                 NULL)))
      }
      texts <- c("((a:1,b:2):1,(c:1,d:1):2);", "((d:1,b:1):1,a:3,c:2);", "(a:1,(b:1,((c:1):1,d:2):1):1);")
      if (runif(1) < 0.2) {
        return(no_tree_call(list(or_hostile(draw_file_sample(texts)$sample), NULL, or_hostile(runif(1) < 0.3),
                                 or_hostile(runif(1) < 0.5), NULL)))
      }
      trees <- lapply(sample(texts, sample.int(3, 1), replace = TRUE), function(text) dendrokit::read_tree(text = text))
      codes <- .Call(dendrokit:::`_dendrokit_rcpp_labelSample`, trees)$codes
      objects <- lapply(trees, function(tree) {
        if (runif(1) < 0.7) tree else or_hostile(list(edge = or_hostile(tree$edge), edge_length = or_hostile(tree$edge_length)))
      })
      no_tree_call(list(
        or_hostile(lapply(trees, function(tree) tree$handle)), or_hostile(codes), or_hostile(runif(1) < 0.3),
        or_hostile(runif(1) < 0.5), or_hostile(objects)
      ))
    },
    answers = "list"
  ),
  # The edge matrices and lengths of the read trees, each now and then any
  # value; or a file sample, with the tree's codes by its labels.
  `_dendrokit_rcpp_cladeAges` = routine_row(
    draw = function(pool) {
      texts <- c("((a:1,b:2):1,(c:1,d:1):2);", "((d:1,b:1):1,a:3,c:2);", "(a:1,(b:1,(c:1,d:2):1):1);")
      if (runif(1) < 0.2) {
        files <- draw_file_sample(texts)
        tree <- dendrokit::read_tree(text = sample(texts, 1))
        codes <- .Call(dendrokit:::`_dendrokit_rcpp_labelSample`, list(list(tip_label = files$labels), tree))$codes
        return(no_tree_call(list(or_hostile(tree$handle), or_hostile(codes[[2]]), or_hostile(files$sample), NULL,
                                 NULL, NULL)))
      }
      trees <- lapply(sample(texts, sample.int(3, 1), replace = TRUE), function(text) dendrokit::read_tree(text = text))
      codes <- .Call(dendrokit:::`_dendrokit_rcpp_labelSample`, trees)$codes
      no_tree_call(list(
        or_hostile(trees[[1]]$handle), or_hostile(codes[[1]]), or_hostile(lapply(trees, function(tree) tree$handle)),
        or_hostile(codes), or_hostile(lapply(trees, function(tree) or_hostile(tree$edge))),
        or_hostile(lapply(trees, function(tree) or_hostile(tree$edge_length)))
      ))
    },
    answers = "list"
  )
))
