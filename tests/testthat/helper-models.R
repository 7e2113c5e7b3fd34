# Models in R of the build and the walks, written as plainly as possible:
# the build's breadth-first pass takes one queue entry per path from the
# root, the pre-order subtree walk one id per path from its start. Only
# for small inputs: both enumerate paths, which is what the package avoids.

id_key <- function(id) ifelse(is.na(id), "NA", as.character(id))
# An id as the routines print it with %d.
id_text <- function(id) if (is.na(id)) "-2147483648" else as.character(id)
# Ids compared as the routines compare them: NA is the smallest integer.
id_value <- function(id) ifelse(is.na(id), -2^31, as.numeric(id))

model_index <- function(edge, root, max_queue = 1e5) {
  children <- list()
  parent <- list()
  for (row in seq_len(nrow(edge))) {
    from <- edge[row, 1]
    to <- edge[row, 2]
    children[[id_key(from)]] <- c(children[[id_key(from)]], to)
    parent[[id_key(to)]] <- from
  }
  depth <- list()
  depth[[id_key(root)]] <- 0L
  queue <- root
  position <- 1L
  while (position <= length(queue)) {
    current <- queue[position]
    position <- position + 1L
    for (child in children[[id_key(current)]]) {
      depth[[id_key(child)]] <- depth[[id_key(current)]] + 1L
      queue <- c(queue, child)
    }
    if (length(queue) > max_queue) stop("the model's queue outgrew ", max_queue)
  }
  list(children = children, parent = parent, depth = depth)
}

# The node path's answer, or its error as routine_outcome() shows it.
model_node_path <- function(model, from, to) {
  dev_error <- function(text) paste("Rcpp::exception: unexpected dev error", text)
  from_depth <- model$depth[[id_key(from)]]
  to_depth <- model$depth[[id_key(to)]]
  if (is.null(from_depth)) return(node_not_found("from", id_text(from)))
  if (is.null(to_depth)) return(node_not_found("to", id_text(to)))
  # The deeper side climbs to the other's depth: its ids, or the error of a
  # missing parent as a string.
  climb <- function(side, steps, code, name) {
    for (step in seq_len(max(steps, 0L))) {
      parent <- model$parent[[id_key(side[length(side)])]]
      if (is.null(parent)) {
        return(dev_error(sprintf("%s: Reached node with no parent while ascending '%s' (node %s)",
                                 code, name, id_text(side[length(side)]))))
      }
      side <- c(side, parent)
    }
    side
  }
  from_side <- climb(from, from_depth - to_depth, "2541", "from")
  if (is.character(from_side)) return(from_side)
  to_side <- climb(to, to_depth - from_depth, "2542", "to")
  if (is.character(to_side)) return(to_side)
  bound <- length(model$depth) + 5
  steps <- 0
  while (!identical(from_side[length(from_side)], to_side[length(to_side)])) {
    steps <- steps + 1
    if (steps > bound) return(dev_error("2543: nodepath failed to converge"))
    from_parent <- model$parent[[id_key(from_side[length(from_side)])]]
    to_parent <- model$parent[[id_key(to_side[length(to_side)])]]
    if (is.null(from_parent) || is.null(to_parent)) return(dev_error("2544: Reached root without convergence"))
    from_side <- c(from_side, from_parent)
    to_side <- c(to_side, to_parent)
  }
  as.integer(c(from_side, rev(to_side)[-1]))
}

# Every id the pre-order walk from `node` takes, in order, repeats included.
model_walk <- function(model, node, max_ids = 1e5) {
  pending <- node
  taken <- integer(0)
  while (length(pending) > 0) {
    current <- pending[length(pending)]
    pending <- pending[-length(pending)]
    taken <- c(taken, current)
    pending <- c(pending, model$children[[id_key(current)]])
    if (length(taken) > max_ids) stop("the model's walk outgrew ", max_ids)
  }
  as.integer(taken)
}

model_descendants <- function(model, node, maxId) {
  walked <- model_walk(model, node)
  walked[id_value(walked) <= id_value(maxId)]
}

# Of the walk's ids not above `maxId`, those without children, in walk order.
model_tips <- function(model, node, maxId) {
  kept <- model_descendants(model, node, maxId)
  kept[vapply(kept, function(id) is.null(model$children[[id_key(id)]]), logical(1))]
}

model_non_descendants <- function(model, node, maxId) {
  if (is.na(maxId) || maxId < 0 || maxId == .Machine$integer.max) return("std::length_error: vector::reserve")
  setdiff(seq_len(maxId), model_walk(model, node))
}

# A random acyclic edge matrix on `size` nodes labelled from `labels`: each
# node after the first hangs under one earlier node, some under two, some
# rows twice; plus now and then a second component the first node does not
# reach. Rows come shuffled.
random_dag_edges <- function(size, labels, second_parents = 0.3, repeats = 0.15) {
  nodes <- sample(labels, size)
  rows <- list()
  for (k in seq_len(size)[-1]) {
    parents <- sample.int(k - 1L, if (k > 2L && runif(1) < second_parents) 2L else 1L)
    for (p in parents) {
      rows[[length(rows) + 1L]] <- c(nodes[p], nodes[k])
      if (runif(1) < repeats) rows[[length(rows) + 1L]] <- c(nodes[p], nodes[k])
    }
  }
  edge <- do.call(rbind, rows)
  storage.mode(edge) <- "integer"
  list(edge = edge[sample.int(nrow(edge)), , drop = FALSE], nodes = nodes)
}

# Inputs where the number of paths from the root doubles at each level: 40
# levels make 2^40 paths, which the breadth-first pass would take one by one.
doubling_inputs <- function() {
  left_comb <- if (requireNamespace("ape", quietly = TRUE)) {
    ape::stree(40, "left")$edge
  } else {
    # ape's left comb: inner node 40 + k holds tip k and inner node 41 + k.
    cbind(rep(41:79, each = 2), as.vector(rbind(1:39, c(42:79, 40L))))
  }
  list(
    chain_twice = list(edge = rbind(chain_edges(41L), chain_edges(41L)), root = 1L),
    left_comb_twice = list(edge = rbind(left_comb, left_comb), root = 41L),
    # Each node the child of both nodes above it.
    ladder = list(edge = rbind(chain_edges(40L), cbind(1:38, 3:40)), root = 1L)
  )
}
