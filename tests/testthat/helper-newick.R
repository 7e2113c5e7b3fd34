# Texts and comparisons for the tests of reading and writing tree text.

# The fields of a phylo object that read_tree() must share with ape.
phylo_fields <- c("edge", "tip.label", "node.label", "Nnode", "root.edge", "edge.length")

length_fields <- c("root.edge", "edge.length")

# Expects that dendrokit's trees (tree indexes, one or a list) have the
# fields of ape's (phylo or multiPhylo). Lengths may differ in the last bit:
# dendrokit reads a decimal to the nearest double, and ape's reader, like
# as.numeric(), does not always.
expect_same_as_ape <- function(ours, theirs, label) {
  if (inherits(theirs, "phylo")) theirs <- list(theirs)
  if (inherits(ours, "dendrokit_tree")) ours <- list(ours)
  ours <- lapply(unname(ours), function(tree) unclass(as_phylo(tree))[phylo_fields])
  # `[[` gives a multiPhylo's trees with their tip labels, also where ape
  # keeps one set for all of them.
  theirs <- lapply(seq_along(theirs), function(i) unclass(theirs[[i]])[phylo_fields])
  expect_identical(lapply(ours, `[`, setdiff(phylo_fields, length_fields)),
                   lapply(theirs, `[`, setdiff(phylo_fields, length_fields)), label = label)
  expect_equal(lapply(ours, `[`, length_fields), lapply(theirs, `[`, length_fields), tolerance = 1e-15,
               label = label)
}

expect_read_as_ape <- function(text, label = text) {
  expect_same_as_ape(read_tree(text = text), ape::read.tree(text = text), label)
}

# A random Newick text of `tips` tips, drawn with a fixed seed by the
# caller: multifurcations and one-child nodes, labels on some tips and inner
# nodes (support values among them), lengths on some edges in varied forms,
# `blanks` and comments between tokens, and a root with two or more
# children. Built by a loop over a stack, as the
# reader reads.
random_newick <- function(tips, blanks = c(" ", "\t", "  "), comments = TRUE) {
  pieces <- character(0)
  emit <- function(...) pieces[[length(pieces) + 1L]] <<- paste0(...)
  gap <- function() {
    if (length(blanks) > 0 && runif(1) < 0.15) emit(sample(blanks, 1))
    if (comments && runif(1) < 0.05) emit("[&c=", sample.int(9, 1), "]")
  }
  length_text <- function() {
    value <- switch(sample.int(4, 1), runif(1), -runif(1), rexp(1) * 1e-5, round(runif(1) * 100))
    form <- sample(c("%.10g", "%.3e", "%.17g", "%g"), 1)
    paste0(":", sprintf(form, value))
  }
  node_end <- function(inner) {
    if (runif(1) < if (inner) 0.4 else 0.9) {
      emit(if (inner && runif(1) < 0.5) sprintf("%.0f", 100 * runif(1)) else paste0(if (inner) "n" else "t", sample.int(1e4, 1)))
    }
    gap()
    if (runif(1) < 0.7) emit(length_text())
    gap()
  }
  # Each open node: how many children it still takes.
  open <- integer(0)
  emit("(")
  open <- c(open, sample(c(2L, 2L, 3L, 4L), 1))
  made <- 0L
  first <- TRUE
  while (length(open) > 0) {
    top <- length(open)
    if (open[top] == 0L) {
      emit(")")
      open <- open[-top]
      node_end(TRUE)
      first <- FALSE
      next
    }
    if (!first) emit(",")
    first <- FALSE
    gap()
    open[top] <- open[top] - 1L
    if (made < tips && runif(1) < 0.35) {
      emit("(")
      open <- c(open, sample(c(1L, 2L, 2L, 2L, 3L), 1))
      first <- TRUE
    } else {
      made <- made + 1L
      node_end(FALSE)
    }
  }
  paste0(paste(pieces, collapse = ""), ";")
}

# A ladder ((...((t1,t2),t3)...),tn); as deep as it has tips.
ladder_newick <- function(tips) {
  paste0(strrep("(", tips - 1L), "t1,", paste0("t", 2:tips, ")", collapse = ","), ";")
}

# The tip labels, then the node labels, of a tree index.
tree_labels_of <- function(tree) c(tree$tip_label, tree$node_label)

# ape::rtree() of 2 to `max_tips` tips, with node labels for even `i`.
random_phylo <- function(i, max_tips) {
  phy <- ape::rtree(sample(2:max_tips, 1))
  if (i %% 2 == 0) phy$node.label <- paste0("n", seq_len(phy$Nnode))
  phy
}

# A random tree as the texts below write it: its nodes in pre-order, each
# with its parent (0 for the root), whether it is a tip, the label it
# should read as and its length (NaN: a ':' with nothing after it; NA: R's
# NA; NULL in `has_colon` terms: no ':' at all). Built by a loop over a
# stack of open nodes, as the reader reads.
random_tree_shape <- function(max_nodes) {
  parent <- 0L
  tip <- FALSE
  open <- 1L
  left <- sample(1:3, 1)
  while (length(open) > 0) {
    top <- length(open)
    if (left[top] == 0L) {
      open <- open[-top]
      left <- left[-top]
      next
    }
    left[top] <- left[top] - 1L
    parent <- c(parent, open[top])
    inner <- length(parent) < max_nodes && runif(1) < 0.3
    tip <- c(tip, !inner)
    if (inner) {
      open <- c(open, length(parent))
      left <- c(left, sample(1:3, 1))
    }
  }
  list(parent = parent, tip = tip)
}

# A label of every kind the grammar reads, as list(text, value): unquoted
# (underscores kept), unquoted with blanks inside (its parts joined),
# quoted with '' for a quote and any bytes but NUL (every length from 0 to
# 80, now and then far longer), quoted and unquoted parts joined, or none.
random_label <- function(blank = " ") {
  plain <- function(n) paste(sample(c(letters, LETTERS, 0:9, "_", ".", "-", "|", "&", "\u00e9"), n, TRUE), collapse = "")
  quoted_value <- function() {
    size <- if (runif(1) < 0.05) sample(100:3000, 1) else sample(0:80, 1)
    pool <- c(letters, " ", "'", "''", ",", "(", ")", ":", ";", "[", "]", "\t", "\u00e9", "\u4e00", "_")
    paste(sample(pool, size, TRUE), collapse = "")
  }
  quote <- function(value) paste0("'", gsub("'", "''", value), "'")
  switch(sample.int(5, 1),
    { value <- plain(sample(1:12, 1)); list(text = value, value = value) },
    { parts <- c(plain(sample(1:5, 1)), plain(sample(1:5, 1)))
      list(text = paste(parts, collapse = blank), value = paste(parts, collapse = "")) },
    { value <- quoted_value(); list(text = quote(value), value = value) },
    { first <- quoted_value(); second <- plain(sample(1:4, 1))
      list(text = paste0(quote(first), blank, second), value = paste0(first, second)) },
    list(text = "", value = "")
  )
}

# A length of every form R's as.numeric() reads, as list(text, value):
# decimals and exponents, hexadecimal, Inf, NA, an empty one (NaN), or
# none at all (value NULL).
random_length <- function() {
  value <- switch(sample.int(4, 1), runif(1), -runif(1) * 1e5, rexp(1) * 1e-300, round(runif(1) * 100))
  switch(sample.int(8, 1),
    list(text = sprintf("%.17g", value), value = value),
    list(text = sprintf("%.3e", value), value = as.numeric(sprintf("%.3e", value))),
    list(text = sprintf("%a", value), value = value),
    { text <- sample(c("NA", "Inf", "-inf", "nan", "infinity"), 1)
      list(text = text, value = if (text == "NA") NA_real_ else as.numeric(text)) },
    list(text = "", value = NaN),
    list(text = sprintf("%.10g", value), value = as.numeric(sprintf("%.10g", value))),
    NULL, NULL
  )
}

# Text between tokens: blanks of every kind and comments, nested ones too.
random_gap <- function() {
  gap <- ""
  if (runif(1) < 0.3) gap <- paste0(gap, sample(c(" ", "\t", "\n", "\r\n", "  "), 1))
  if (runif(1) < 0.1) {
    gap <- paste0(gap, sample(c("[&R]", "[&rate=0.5,height_95%_HPD={1,2}]", "[a [nested [twice]] comment]",
                                "[&&NHX:S=x]", "[it's]"), 1))
  }
  gap
}

# A random text of several trees and what it must read as: Newick, or a
# Nexus TREES block whose TRANSLATE table names some tips. Every production
# of the grammar is drawn: labels (random_label), lengths (random_length),
# blanks and comments (random_gap), trees of one node. `expected` holds,
# per tree, the fields read_tree() gives: edge, tip_label, node_label,
# edge_length and root_edge, with tips numbered as the text's format and
# ape number them.
random_tree_text <- function(trees, nexus = FALSE) {
  table <- if (nexus && runif(1) < 0.7) {
    values <- vapply(seq_len(sample(1:6, 1)), function(i) random_label()$value, "")
    values[values == ""] <- "x"
    data.frame(key = as.character(sample(100, length(values))), value = values, stringsAsFactors = FALSE)
  }
  texts <- character(0)
  expected <- list()
  for (i in seq_len(trees)) {
    shape <- if (runif(1) < 0.1) list(parent = 0L, tip = TRUE) else random_tree_shape(sample(2:15, 1))
    nodes <- length(shape$parent)
    labels <- lapply(seq_len(nodes), function(node) random_label())
    if (!is.null(table)) {
      for (node in which(shape$tip & runif(nodes) < 0.6)) {
        entry <- sample.int(nrow(table), 1)
        labels[[node]] <- list(text = table$key[entry], value = table$key[entry])
      }
    }
    lengths <- lapply(seq_len(nodes), function(node) random_length())
    pieces <- character(0)
    emit <- function(...) pieces[[length(pieces) + 1L]] <<- paste0(...)
    # Writes a node's label and length, gaps around them.
    node_end <- function(node) {
      emit(labels[[node]]$text, random_gap())
      if (!is.null(lengths[[node]])) emit(":", random_gap(), lengths[[node]]$text, random_gap())
    }
    open <- integer(0)
    emit(random_gap())
    for (node in seq_len(nodes)) {
      while (length(open) > 0 && open[length(open)] != shape$parent[node]) {
        emit(")")
        node_end(open[length(open)])
        open <- open[-length(open)]
      }
      if (node > 1 && shape$parent[node] != node - 1L) emit(",", random_gap())
      if (shape$tip[node] && node > 1) {
        node_end(node)
      } else if (!shape$tip[node]) {
        emit("(", random_gap())
        open <- c(open, node)
      }
    }
    while (length(open) > 0) {
      emit(")")
      node_end(open[length(open)])
      open <- open[-length(open)]
    }
    if (nodes == 1) node_end(1L)
    emit(";")
    body <- paste(pieces, collapse = "")
    texts[[i]] <- if (nexus) sprintf("tree %s %s= %s", paste0("t", i), random_gap(), body) else body
    # Tips (or a lone node) whose label is a key of the table read as its
    # label; the keys stay with the tips for the numbering.
    keys <- vapply(labels, `[[`, "", "value")
    if (!is.null(table)) {
      for (node in which(shape$tip & keys %in% table$key)) {
        labels[[node]]$value <- table$value[match(keys[node], table$key)]
      }
    }
    expected[[i]] <- structure(expected_tree(shape, labels, lengths), keys = keys[shape$tip & nodes > 1])
  }
  if (nexus) {
    entries <- if (!is.null(table)) {
      quoted <- paste0("'", gsub("'", "''", table$value), "'")
      sprintf("translate %s;", paste(table$key, quoted, sep = random_gap_or_space(), collapse = ", "))
    }
    text <- c("#NEXUS", "begin trees;", entries, texts, "end;")
    expected <- number_as_ape_nexus(expected, table, texts)
    names(expected) <- paste0("t", seq_len(trees))
  } else {
    text <- paste(texts, collapse = sample(c("", "\n", " "), 1))
  }
  list(text = paste(text, collapse = "\n"), expected = expected)
}

random_gap_or_space <- function() paste0(" ", random_gap())

# The fields a tree of `shape` reads as, tips numbered as they appear.
expected_tree <- function(shape, labels, lengths) {
  nodes <- length(shape$parent)
  value <- function(node) labels[[node]]$value
  if (nodes == 1) {
    # A lone node is a tip, its label (empty or not) a tip label.
    return(list(edge = matrix(integer(0), ncol = 2), tip_label = value(1), node_label = NULL,
                edge_length = if (!is.null(lengths[[1]])) numeric(0), root_edge = root_length_of(lengths[[1]])))
  }
  tips <- which(shape$tip)
  inner <- which(!shape$tip)
  id <- integer(nodes)
  id[tips] <- seq_along(tips)
  id[inner] <- length(tips) + seq_along(inner)
  rows <- 2:nodes
  node_labels <- vapply(inner, value, "")
  edge_lengths <- vapply(rows, function(node) length_value(lengths[[node]]), 0)
  any_colon <- any(!vapply(lengths, is.null, TRUE))
  list(edge = cbind(id[shape$parent[rows]], id[rows]), tip_label = vapply(tips, value, ""),
       node_label = if (any(nzchar(node_labels))) node_labels, edge_length = if (any_colon) edge_lengths,
       root_edge = root_length_of(lengths[[1]]))
}

# NaN for no ':', as the reader reads it.
length_value <- function(length) if (is.null(length)) NaN else length$value

# The root's length: none for no ':', an empty length or NaN.
root_length_of <- function(length) {
  value <- length_value(length)
  if (is.nan(value)) NULL else value
}

# Tips renumbered as ape::read.nexus() numbers them with a TRANSLATE table
# (see ?read_tree): by the table when every tree has a ':', by the first
# tree when none has and there are several, else as they appear.
number_as_ape_nexus <- function(expected, table, texts) {
  if (is.null(table)) return(expected)
  with_colon <- vapply(expected, function(tree) !is.null(tree$edge_length), TRUE)
  rank_of <- if (all(with_colon)) {
    function(tree, keys) ifelse(keys %in% table$key, match(keys, table$key), nrow(table) + seq_along(keys))
  } else if (!any(with_colon) && length(expected) > 1) {
    # A lone node has no rows, and so no tips to number others by.
    reference <- if (nrow(expected[[1]]$edge) > 0) expected[[1]]$tip_label else character(0)
    function(tree, keys) ifelse(tree$tip_label %in% reference, match(tree$tip_label, reference),
                                length(reference) + seq_along(keys))
  }
  if (is.null(rank_of)) return(expected)
  lapply(seq_along(expected), function(i) {
    tree <- expected[[i]]
    tips <- length(tree$tip_label)
    keys <- attr(tree, "keys")
    if (nrow(tree$edge) == 0) return(tree)
    order <- order(rank_of(tree, keys), seq_len(tips))
    new_id <- integer(tips)
    new_id[order] <- seq_len(tips)
    is_tip <- tree$edge[, 2] <= tips
    tree$edge[is_tip, 2] <- new_id[tree$edge[is_tip, 2]]
    tree$tip_label <- tree$tip_label[order]
    tree
  })
}

# Writes `lines` (or raw bytes) to a temporary file that lasts as long as
# the calling test, and gives its path.
local_text_file <- function(lines, env = parent.frame()) {
  path <- withr::local_tempfile(.local_envir = env)
  if (is.raw(lines)) writeBin(lines, path) else writeLines(lines, path, useBytes = TRUE)
  path
}
