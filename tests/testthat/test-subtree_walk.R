# The descendant queries copy the ranges of the index's order where the walk
# from a node is a tree, and walk the child lists elsewhere: both must answer
# as a model of the pre-order walk does. Trees large enough for ranges inside
# ranges, small DAGs with repeats and second parents, second components the
# root does not reach, roots that are not the top or not in the matrix, ids
# the common-ancestor query inserted, 0, negative and NA ids, and bounds
# below, between and above the ids, in dense and hashed id storage.
test_that("descendants and non-descendants answer as the pre-order walk, in the order and out of it", {
  withr::local_seed(20261219)
  labels <- c(-6:300, NA)
  cases <- case_count(80, 10)
  for (case in seq_len(cases)) {
    shape <- if (runif(1) < 0.5) random_dag_edges(sample(2:150, 1), labels, 0, 0)
      else random_dag_edges(sample(2:10, 1), labels)
    edge <- shape$edge
    nodes <- shape$nodes
    if (runif(1) < 0.3) {
      other <- random_dag_edges(sample(2:8, 1), setdiff(labels, nodes))
      edge <- rbind(edge, other$edge)
      nodes <- c(nodes, other$nodes)
    }
    root <- sample(c(shape$nodes[1], shape$nodes[1], sample(nodes, 1), 999L), 1)
    inserted <- if (runif(1) < 0.3) 998L else integer(0)
    layouts <- same_tree_layouts(edge)
    layout <- sample(names(layouts), 1)
    tree <- call_build_tree(layouts[[layout]], root)
    if (length(inserted) > 0) call_mrca(tree, inserted, sample(nodes, 1))
    model <- model_index(layouts[[layout]][, 1:2, drop = FALSE], root)
    starts <- unique(c(root, sample(nodes, min(length(nodes), 15)), inserted, 0L, NA))
    observed <- list()
    expected <- list()
    for (node in starts) {
      bounds <- c(max(nodes, na.rm = TRUE), sample(-7:320, 2), NA, -1L, .Machine$integer.max)
      for (maxId in bounds) {
        observed[[length(observed) + 1L]] <- call_descendants(tree, node, maxId)
        expected[[length(expected) + 1L]] <- model_descendants(model, node, maxId)
        if (is.na(maxId) || maxId <= 400L || maxId == .Machine$integer.max) {
          observed[[length(observed) + 1L]] <- routine_outcome(call_non_descendants(tree, node, maxId))
          expected[[length(expected) + 1L]] <- model_non_descendants(model, node, maxId)
        }
      }
    }
    expect_identical(observed, expected, info = paste("case", case, layout))
  }
})

test_that("a walk that would explode is refused at once, naming a node reached twice", {
  too_large <- function(node, ids, rows, reached_twice) {
    sprintf(paste0("Rcpp::exception: the descendants of node %d would be %s ids, more than the %s this index allows: ",
                   "node %d is reached through more than one edge row (a repeated row or a second parent), and the ",
                   "walk lists its subtree once per path"),
            node, ids, format(max(2^24, 64 * (rows + 1)), scientific = FALSE), reached_twice)
  }
  inputs <- doubling_inputs()
  chain <- call_build_tree(inputs$chain_twice$edge, 1L)
  expect_identical(routine_outcome(call_descendants(chain, 1L, 100L)), too_large(1L, "2199023255551", 80, 41L))
  # Below the limit, the walk lists each id once per path, as the model does.
  expect_identical(call_descendants(chain, 30L, 100L), model_walk(model_index(inputs$chain_twice$edge, 30L), 30L))
  expect_identical(length(call_descendants(chain, 19L, 100L)), 8388607L)
  # The set of ids under a node does not grow with its paths.
  expect_identical(call_non_descendants(chain, 1L, 45L), 42:45)
  expect_identical(call_non_descendants(chain, 2L, 45L), c(1L, 42:45))

  comb <- call_build_tree(inputs$left_comb_twice$edge, 41L)
  expect_match(routine_outcome(call_descendants(comb, 41L, 100L)), "^Rcpp::exception: the descendants of node 41 would be [0-9]+ ids")
  expect_identical(call_non_descendants(comb, 41L, 80L), 80L)

  ladder <- call_build_tree(inputs$ladder$edge, 1L)
  expect_identical(routine_outcome(call_descendants(ladder, 1L, 100L)), too_large(1L, "267914295", 77, 40L))
  expect_identical(call_descendants(ladder, 20L, 100L), model_walk(model_index(inputs$ladder$edge, 20L), 20L))
  expect_identical(call_non_descendants(ladder, 1L, 41L), 41L)
})

test_that("an interrupted walk ends in an R error and leaves the index answering", {
  chain <- call_build_tree(rbind(chain_edges(24L), chain_edges(24L)), 1L)
  condition <- tryCatch({
    setTimeLimit(elapsed = 0.01, transient = TRUE)
    call_descendants(chain, 1L, 100L)
  }, error = identity, finally = setTimeLimit(elapsed = Inf))
  if (inherits(condition, "error")) expect_match(conditionMessage(condition), "time limit")
  twice <- rbind(chain_edges(24L), chain_edges(24L))
  expect_identical(call_descendants(chain, 20L, 100L), model_walk(model_index(twice, 20L), 20L))
})
