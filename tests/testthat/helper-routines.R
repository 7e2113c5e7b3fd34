# The table of routines: one row per registered routine, named by its
# registered name. The fuzz test calls every routine that the library
# registers through its row, and the registration test checks the rows
# against the registered table, so a routine without a row fails both.
# A row holds:
# - draw(pool): one random call's arguments, as list(args, tree_kind), where
#   `pool` holds the live handles and label tables the fuzz has built and
#   tree_kind says what was passed as the tree ("live", "cleared",
#   "foreign", "other", or NA for routines that take none);
# - answers: the types a value may have;
# - check(args, answer): what is wrong with a value, or "" (optional);
# - pool: the part of the pool a value joins ("handles" or "label_tables"),
#   for routines that make one;
# - warning_unwinds(args): whether the call's own warning may be turned into
#   its outcome (optional).
routine_row <- function(draw, answers, check = function(args, answer) "", pool = NULL,
                        warning_unwinds = function(args) FALSE) {
  list(draw = draw, answers = answers, check = check, pool = pool, warning_unwinds = warning_unwinds)
}

# Arguments after a tree drawn from the pool: `rest(ids, tree)` gives them
# from the ids and edge matrix the tree was built from.
tree_call <- function(rest, draw_any_tree = draw_tree) {
  function(pool) {
    tree <- draw_any_tree(pool)
    list(args = c(list(tree$handle), rest(tree$ids, tree)), tree_kind = tree$kind)
  }
}
no_tree_call <- function(args) list(args = args, tree_kind = NA_character_)
# A drawn argument, or now and then any value at all.
or_hostile <- function(value) if (runif(1) < 0.1) draw(hostile_values) else value

# Checks shared by rows.
as_id <- function(value) suppressWarnings(as.integer(value))
one_per_pair <- function(args, answer) {
  shorter <- min(length(args[[2]]), length(args[[3]]))
  pairs <- if (shorter == 0) 0L else max(length(args[[2]]), length(args[[3]]))
  if (length(answer) != pairs) "not one answer per recycled pair" else ""
}
one_per_node <- function(args, answer) if (length(answer) != length(args[[2]])) "not one answer per node" else ""

# Builds: mostly random edge matrices with a root among their ids.
draw_build <- function(pool) {
  if (runif(1) < 0.8) {
    edge <- random_edge_matrix()
    no_tree_call(list(edge, if (length(edge) > 0 && runif(1) < 0.5) edge[[1]] else draw_id(as.vector(edge))))
  } else {
    no_tree_call(list(draw(hostile_values), draw_id()))
  }
}
# The build's own warning (missing matrix columns) unwinding through it;
# integer arguments raise no coercion warning before it.
build_warning_unwinds <- function(args) is.integer(args[[1]]) && is.integer(args[[2]]) && runif(1) < 0.3

# Some of the drawn tree's tips (children that are no parent), half of the
# time: the cuts refuse inner nodes, and most drawn ids would stop them there.
draw_tips <- function(ids, tree) {
  edge <- tree$edge
  tips <- if (is.matrix(edge) && ncol(edge) >= 2L) setdiff(edge[, 2], edge[, 1]) else integer(0)
  if (length(tips) == 0 || runif(1) < 0.5) return(draw_ids(ids))
  tips[sample.int(length(tips), sample.int(length(tips), 1))]
}

# A live handle on a random tree with ids 1..n, rooted at 1.
random_live_tree <- function() {
  size <- sample(2:15, 1)
  edge <- cbind(vapply(2:size, function(k) sample.int(k - 1L, 1), 1L), 2:size)
  list(kind = "live", handle = call_build_tree(edge, 1L), ids = seq_len(size), edge = edge)
}
# The cuts' trees: now and then a fresh tree, since most handles in the pool
# index edge rows that form no tree, which the cuts refuse first.
draw_cut_tree <- function(pool) if (runif(1) < 0.3) random_live_tree() else draw_tree(pool)

pruning_row <- function(draw_nodes) {
  routine_row(
    draw = tree_call(draw_any_tree = draw_cut_tree, rest = function(ids, tree) {
      edge <- if (runif(1) < 0.8 && !is.null(tree$edge)) tree$edge else draw(hostile_values)
      rows <- if (is.matrix(edge)) nrow(edge) else 1L
      list(draw_nodes(ids, tree), edge, if (runif(1) < 0.4) NULL else if (runif(1) < 0.8) runif(rows) else draw(hostile_values))
    }),
    answers = c("NULL", "list"),
    check = function(args, answer) {
      if (is.null(answer)) return("")
      ids <- seq_along(answer$ids)
      if (!identical(sort(c(answer$edge[, 2], if (length(ids) > 1L) answer$tip_count + 1L else 1L)), ids)) {
        return("edge rows do not number the nodes 1 to n")
      }
      ""
    }
  )
}

# A sample for the summaries: handles of read trees of the tips a to d, in
# different orders and shapes, and the codes that the labelling gives their
# tips; with `hostile`, each now and then any value.
draw_sample <- function(hostile = TRUE) {
  texts <- c("((a,b),(c,d));", "((d,b),a,c);", "(a,(b,(c,d)));", "(((a)),b,c,d);")
  trees <- lapply(sample(texts, sample.int(3, 1), replace = TRUE), function(text) dendrokit::read_tree(text = text))
  codes <- .Call(dendrokit:::`_dendrokit_rcpp_labelSample`, trees)$codes
  handles <- lapply(trees, function(tree) tree$handle)
  if (hostile) list(handles = or_hostile(handles), codes = or_hostile(codes)) else list(handles = handles, codes = codes)
}

routine_table <- list(
  `_dendrokit_rcpp_buildTree` = routine_row(
    draw = draw_build, answers = "externalptr", pool = "handles", warning_unwinds = build_warning_unwinds
  ),
  `_dendrokit_rcpp_buildCheckedTree` = routine_row(
    draw = draw_build, answers = "externalptr", pool = "handles", warning_unwinds = build_warning_unwinds
  ),
  `_dendrokit_rcpp_getDescendantsFast` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_id(ids), draw_id(ids))),
    answers = "integer"
  ),
  `_dendrokit_rcpp_getNonDescendantsFast` = routine_row(
    draw = tree_call(function(ids, tree) {
      list(draw_id(ids), if (runif(1) < 0.8) sample(small_ids, 1) else draw(cheap_bounds))
    }),
    answers = "integer",
    check = function(args, answer) {
      # The two subtree queries run one walk: with the same arguments, the
      # ids 1..maxId fall exactly into one answer or the other.
      walked <- suppressWarnings(call_descendants(args[[1]], args[[2]], args[[3]]))
      if (!identical(answer, setdiff(seq_len(as_id(args[[3]])), walked))) {
        "descendants and non-descendants do not split 1..maxId"
      } else {
        ""
      }
    }
  ),
  `_dendrokit_rcpp_nodepathFast` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_id(ids), draw_id(ids))),
    answers = "integer",
    check = function(args, answer) {
      ends <- c(as_id(args[[2]]), as_id(args[[3]]))
      if (!identical(answer[c(1L, length(answer))], ends)) "path does not join 'from' to 'to'" else ""
    }
  ),
  `_dendrokit_rcpp_getMRCA` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_id(ids), draw_id(ids))),
    answers = "integer",
    check = function(args, answer) if (length(answer) != 1L) "common ancestor of length other than 1" else ""
  ),
  `_dendrokit_rcpp_getMRCAOfPairs` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_ids(ids), draw_ids(ids))),
    answers = "integer", check = one_per_pair
  ),
  `_dendrokit_rcpp_getNodePathsOfPairs` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_ids(ids), draw_ids(ids))),
    answers = "list", check = one_per_pair
  ),
  `_dendrokit_rcpp_getDescendantsOfNodes` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_ids(ids), draw_id(ids))),
    answers = "list", check = one_per_node
  ),
  `_dendrokit_rcpp_getTipsOfNodes` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_ids(ids), draw_id(ids))),
    answers = "list",
    check = function(args, answer) {
      if (length(answer) != length(args[[2]])) return("not one answer per node")
      # The tips are the same walk's ids, some left out, in the same order.
      walked <- suppressWarnings(call_descendants_of_nodes(args[[1]], args[[2]], args[[3]]))
      kept_in_order <- Map(function(tips, ids) identical(tips, ids[ids %in% tips]), answer, walked)
      if (all(unlist(kept_in_order))) "" else "tips are not the walk's ids in walk order"
    }
  ),
  `_dendrokit_rcpp_checkWholeNumberIds` = routine_row(
    draw = function(pool) {
      no_tree_call(list(if (runif(1) < 0.6) sample(c(1, -2, 2.5, NA, NaN, Inf, 2^31, 7), sample(0:4, 1), TRUE)
                        else draw(hostile_values)))
    },
    answers = c("integer", "double")
  ),
  `_dendrokit_rcpp_summarizeIndex` = routine_row(
    draw = tree_call(function(ids, tree) list()),
    answers = "double",
    check = function(args, answer) if (length(answer) != 3L) "not a count and an id range" else ""
  ),
  `_dendrokit_rcpp_buildLabelTable` = routine_row(
    draw = function(pool) no_tree_call(list(draw_labels(), draw_labels())),
    answers = "externalptr", pool = "label_tables"
  ),
  `_dendrokit_rcpp_matchTextIds` = routine_row(
    draw = function(pool) no_tree_call(list(draw_label_table(pool), draw_labels())),
    answers = c("integer", "list")
  ),
  `_dendrokit_rcpp_getMRCAOfSets` = routine_row(
    draw = tree_call(function(ids, tree) {
      list(if (runif(1) < 0.85) lapply(seq_len(sample(0:3, 1)), function(i) draw_ids(ids)) else draw(hostile_values))
    }),
    answers = "integer",
    check = function(args, answer) if (length(answer) != length(args[[2]])) "not one answer per set" else ""
  ),
  `_dendrokit_rcpp_getAncestryOfPairs` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_ids(ids), draw_ids(ids))),
    answers = "logical", check = one_per_pair
  ),
  `_dendrokit_rcpp_getAncestors` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_ids(ids))),
    answers = "list", check = one_per_node
  ),
  `_dendrokit_rcpp_getCladeSizes` = routine_row(
    draw = tree_call(function(ids, tree) {
      list(draw_ids(ids), if (runif(1) < 0.8) runif(1) < 0.5 else draw(hostile_values))
    }),
    answers = "integer", check = one_per_node
  ),
  # Distances by length get the edge matrix the tree was built from and
  # lengths for it, most of the time.
  `_dendrokit_rcpp_getNodeDistances` = routine_row(
    draw = tree_call(function(ids, tree) {
      edge <- if (runif(1) < 0.8 && !is.null(tree$edge)) tree$edge else draw(hostile_values)
      rows <- if (is.matrix(edge)) nrow(edge) else 1L
      lengths <- if (runif(1) < 0.3) NULL else if (runif(1) < 0.8) runif(rows) else draw(hostile_values)
      if (is.double(lengths) && length(lengths) > 0 && runif(1) < 0.2) lengths[sample.int(length(lengths), 1)] <- NA
      list(draw_ids(ids), draw_ids(ids), edge, lengths)
    }),
    answers = c("integer", "double"), check = one_per_pair
  ),
  `_dendrokit_rcpp_getChildren` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_ids(ids))),
    answers = "list", check = one_per_node
  ),
  `_dendrokit_rcpp_getParents` = routine_row(
    draw = tree_call(function(ids, tree) list(draw_ids(ids))),
    answers = "integer", check = one_per_node
  ),
  `_dendrokit_rcpp_getNodeDepths` = routine_row(
    draw = tree_call(function(ids, tree) {
      edge <- if (runif(1) < 0.8 && !is.null(tree$edge)) tree$edge else draw(hostile_values)
      rows <- if (is.matrix(edge)) nrow(edge) else 1L
      list(draw_ids(ids), edge, if (runif(1) < 0.3) NULL else if (runif(1) < 0.8) runif(rows) else draw(hostile_values))
    }),
    answers = c("integer", "double"), check = one_per_node
  ),
  `_dendrokit_rcpp_isMonophyletic` = routine_row(
    draw = tree_call(function(ids, tree) {
      list(if (runif(1) < 0.85) lapply(seq_len(sample(0:3, 1)), function(i) draw_ids(ids)) else draw(hostile_values))
    }),
    answers = "logical",
    check = function(args, answer) if (length(answer) != length(args[[2]])) "not one answer per set" else ""
  ),
  # The pruning routines answer NULL (the tree as it is) or the parts of
  # the cut tree, whose edge rows join its ids 1 to n.
  `_dendrokit_rcpp_keepTips` = pruning_row(draw_tips),
  `_dendrokit_rcpp_dropTips` = pruning_row(draw_tips),
  `_dendrokit_rcpp_extractClade` = pruning_row(function(ids, tree) draw_id(ids)),
  # The tree-text routines take no handle: mostly well-formed arguments,
  # each replaced by any value now and then.
  `_dendrokit_rcpp_orderRowsInPreorder` = routine_row(
    draw = function(pool) {
      tree <- draw(pool$handles)
      # The first parent of a drawn tree is often its root.
      root <- if (length(tree$edge) > 0 && runif(1) < 0.5) tree$edge[[1]] else draw_id(tree$ids)
      no_tree_call(list(or_hostile(tree$edge), or_hostile(root)))
    },
    answers = "integer"
  ),
  `_dendrokit_rcpp_writeNewick` = routine_row(
    draw = function(pool) {
      tree <- draw(pool$handles)
      rows <- if (is.matrix(tree$edge)) nrow(tree$edge) else 0L
      no_tree_call(list(
        or_hostile(tree$edge), or_hostile(draw_id(tree$ids)), or_hostile(draw_labels()),
        or_hostile(if (runif(1) < 0.5) NULL else draw_labels()), or_hostile(if (runif(1) < 0.5) NULL else runif(rows)),
        or_hostile(if (runif(1) < 0.5) NULL else runif(1))
      ))
    },
    answers = "raw"
  ),
  `_dendrokit_rcpp_plainLabels` = routine_row(
    draw = function(pool) no_tree_call(list(draw_labels())),
    answers = c("character", "NULL"),
    check = function(args, answer) if (identical(answer, args[[1]])) "" else "not the same strings"
  ),
  `_dendrokit_rcpp_hasStoredLabels` = routine_row(
    draw = function(pool) no_tree_call(list(draw_labels())),
    answers = "logical"
  ),
  `_dendrokit_rcpp_writeTreeNewick` = routine_row(
    draw = function(pool) {
      tree <- draw(pool$handles)
      rows <- if (is.matrix(tree$edge)) nrow(tree$edge) else 0L
      # The first parent of a drawn tree is often its root.
      root <- if (length(tree$edge) > 0 && runif(1) < 0.5) tree$edge[[1]] else draw_id(tree$ids)
      no_tree_call(list(
        or_hostile(tree$edge), or_hostile(root), or_hostile(if (runif(1) < 0.2) NULL else draw_labels()),
        or_hostile(if (runif(1) < 0.5) NULL else draw_labels()), or_hostile(if (runif(1) < 0.5) NULL else runif(rows)),
        or_hostile(if (runif(1) < 0.5) NULL else runif(1))
      ))
    },
    answers = c("character", "NULL"),
    check = function(args, answer) if (is.character(answer) && length(answer) != 1) "not one text" else ""
  ),
  # Registering the label vectors' class again (.onLoad did) does nothing
  # but check its argument.
  `_dendrokit_rcpp_registerLabelVectors` = routine_row(
    draw = function(pool) {
      library <- getLoadedDLLs()[["dendrokit"]][["path"]]
      no_tree_call(list(if (runif(1) < 0.5) library else or_hostile(paste0(library, ".missing"))))
    },
    answers = "NULL"
  ),
  # Read mostly from raw bytes, now and then from a file of them (a path).
  `_dendrokit_rcpp_readTreeIndexes` = routine_row(
    draw = function(pool) {
      text <- or_hostile(charToRaw(random_newick(sample.int(8, 1))))
      if (is.raw(text) && is.null(dim(text)) && runif(1) < 0.2) {
        path <- tempfile(fileext = ".tre")
        writeBin(text, path)
        text <- path
      }
      no_tree_call(list(text, or_hostile(runif(1) < 0.5)))
    },
    answers = "list",
    check = function(args, answer) {
      handles <- vapply(answer, function(tree) typeof(tree$handle), "")
      if (all(handles == "externalptr")) "" else "a tree without its index"
    }
  ),
  # NULL where R's subset is left to do it, else one label per id.
  `_dendrokit_rcpp_cutTipLabels` = routine_row(
    draw = function(pool) no_tree_call(list(draw_labels(), or_hostile(sample.int(7, sample(0:5, 1), replace = TRUE)))),
    answers = c("NULL", "character"),
    check = function(args, answer) if (is.character(answer) && length(answer) != length(args[[2]])) "not one label per id" else ""
  ),
  # Trees as lists of labels and a handle (any the fuzz draws for a tree,
  # saved-and-reloaded ones among them), each now and then any value.
  `_dendrokit_rcpp_labelSample` = routine_row(
    draw = function(pool) {
      trees <- lapply(seq_len(sample(0:3, 1)), function(tree) {
        or_hostile(list(tip_label = draw_labels(), handle = draw_tree(pool)$handle))
      })
      no_tree_call(list(or_hostile(trees)))
    },
    answers = "list"
  ),
  `_dendrokit_rcpp_countClades` = routine_row(
    draw = function(pool) {
      sample <- draw_sample()
      no_tree_call(list(sample$handles, sample$codes, or_hostile(runif(1) < 0.5), or_hostile(runif(1) < 0.3)))
    },
    answers = "list"
  ),
  `_dendrokit_rcpp_cladeSupport` = routine_row(
    draw = function(pool) {
      sample <- draw_sample()
      tree <- draw_sample(hostile = FALSE)
      no_tree_call(list(
        or_hostile(tree$handles[[1]]), or_hostile(tree$codes[[1]]), sample$handles, sample$codes,
        or_hostile(runif(1) < 0.5), or_hostile(runif(1) < 0.3)
      ))
    },
    answers = "list"
  ),
  `_dendrokit_rcpp_consensusClades` = routine_row(
    draw = function(pool) {
      sample <- draw_sample()
      no_tree_call(list(
        sample$handles, sample$codes, or_hostile(runif(1) < 0.5), or_hostile(sample(c(0.5, 0.75, 1, 2), 1)),
        or_hostile(runif(1) < 0.3)
      ))
    },
    answers = "list"
  ),
  `_dendrokit_rcpp_treeDistances` = routine_row(
    draw = function(pool) {
      sample <- draw_sample()
      no_tree_call(list(
        sample$handles, sample$codes, or_hostile(sample(0:2, 1)), or_hostile(runif(1) < 0.5), or_hostile(runif(1) < 0.5),
        or_hostile(runif(1) < 0.3)
      ))
    },
    answers = "double"
  )
)
