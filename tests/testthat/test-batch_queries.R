# A batch must equal the loop of its pairwise routine over the same pairs:
# the answers, the error at the first failing pair, and what the pairs
# before it left in the index. These tests run both on twin handles built
# from the same matrix and compare everything that can be seen.

# The pairwise routine over the pairs of two recycled vectors, one call per
# pair, as R code would loop.
loop_over_pairs <- function(pairwise, tree, first, second) {
  count <- if (length(first) == 0L || length(second) == 0L) 0L else max(length(first), length(second))
  answers <- vector("list", count)
  for (i in seq_len(count)) {
    answers[[i]] <- pairwise(tree, first[[(i - 1L) %% length(first) + 1L]], second[[(i - 1L) %% length(second) + 1L]])
  }
  answers
}

# What the index answers to every node path among `ids`; the node-path
# query reads only, so this sees every entry a common ancestor inserted.
index_state <- function(tree, ids) {
  outer_paths <- lapply(ids, function(from) lapply(ids, function(to) routine_outcome(call_node_path(tree, from, to))))
  unlist(outer_paths, recursive = FALSE)
}

# A random edge matrix over permuted ids, with optional extra rows that
# give an id a second parent or repeat a row.
random_tree_edges <- function(nodes, extra_rows = 0L) {
  ids <- sample.int(5L * nodes, nodes)
  parents <- vapply(2:nodes, function(child) sample.int(child - 1L, 1L), integer(1))
  edge <- cbind(ids[parents], ids[-1L])
  if (extra_rows > 0L) edge <- rbind(edge, edge[sample.int(nrow(edge), extra_rows, TRUE), 1:2])
  storage.mode(edge) <- "integer"
  list(edge = edge, root = ids[1L], ids = ids)
}

expect_batch_equals_loop <- function(batch, pairwise, edge, root, first, second, probe_ids, label,
                                     combine = identity) {
  looped <- call_build_tree(edge, root)
  batched <- call_build_tree(edge, root)
  loop_result <- routine_outcome(combine(loop_over_pairs(pairwise, looped, first, second)))
  batch_result <- routine_outcome(batch(batched, first, second))
  expect_identical(batch_result, loop_result, label = paste(label, "answers"))
  expect_identical(index_state(batched, probe_ids), index_state(looped, probe_ids), label = paste(label, "index"))
}

test_that("each batch answers, inserts and fails as the loop of its pairwise routine", {
  withr::local_seed(20261216)
  unknown <- c(NA, 0L, -3L, 999999L)
  for (shape in c("tree", "repeated rows")) {
    for (draw in 1:6) {
      tree <- random_tree_edges(12L, extra_rows = if (shape == "tree") 0L else 3L)
      pool <- c(tree$ids, unknown)
      first <- sample(pool, 25L, TRUE)
      second <- sample(pool, 5L, TRUE)
      probes <- c(sample(tree$ids, 6L), unknown)
      label <- sprintf("%s %d", shape, draw)
      expect_batch_equals_loop(call_mrca_pairs, call_mrca, tree$edge, tree$root, first, second, probes,
                               paste(label, "mrca"), combine = function(answers) as.integer(unlist(answers)))
      expect_batch_equals_loop(call_nodepath_pairs, call_node_path, tree$edge, tree$root, first, second, probes,
                               paste(label, "path"))
      bound <- sample(c(max(tree$ids), 30L, -1L), 1L)
      expect_batch_equals_loop(
        function(handle, nodes, maxId) call_descendants_of_nodes(handle, nodes, maxId),
        function(handle, node, maxId) call_descendants(handle, node, maxId),
        tree$edge, tree$root, first, bound, probes, paste(label, "descendants")
      )
    }
  }
})

test_that("large batches on large trees answer as the loop, through the ranked tree they build", {
  # Enough pairs for the batch to rank the tree, and deep and wide enough
  # for runs of ranks and range minima across many blocks.
  withr::local_seed(7)
  tree <- random_tree_edges(3000L)
  chain <- chain_edges(2000L)
  cases <- list(
    list(edge = tree$edge, root = tree$root, ids = tree$ids),
    list(edge = chain[sample.int(nrow(chain)), ], root = 1L, ids = seq_len(2000L))
  )
  for (case in cases) {
    first <- sample(c(case$ids, -1L), 2000L, TRUE)
    second <- sample(case$ids, 2000L, TRUE)
    looped <- call_build_tree(case$edge, case$root)
    batched <- call_build_tree(case$edge, case$root)
    expect_identical(
      call_mrca_pairs(batched, first, second),
      vapply(seq_along(first), function(i) call_mrca(looped, first[i], second[i]), integer(1))
    )
    expect_identical(
      call_nodepath_pairs(batched, first, second),
      lapply(seq_along(first), function(i) call_node_path(looped, first[i], second[i]))
    )
  }
})

test_that("the tips of each node are the walk's ids without children, in walk order", {
  withr::local_seed(20261217)
  unknown <- c(NA, 0L, -3L, 999999L)
  # Plain trees answer from the ranked walk; repeated rows, second parents
  # and parts the root does not reach answer from the walk itself.
  inputs <- list()
  for (draw in 1:4) inputs[[length(inputs) + 1L]] <- random_tree_edges(15L)
  for (draw in 1:4) {
    dag <- random_dag_edges(12L, 1:40)
    inputs[[length(inputs) + 1L]] <- list(edge = dag$edge, root = dag$nodes[1L], ids = dag$nodes)
  }
  inputs[[length(inputs) + 1L]] <- list(edge = chain_edges(600L), root = 1L, ids = c(1L, 300L, 600L))
  for (input in inputs) {
    model <- model_index(input$edge, input$root)
    tree <- call_build_tree(input$edge, input$root)
    nodes <- c(sample(input$ids, min(6L, length(input$ids))), unknown)
    for (bound in c(max(input$ids), 20L, -1L)) {
      expect_identical(
        call_tips_of_nodes(tree, nodes, bound),
        lapply(nodes, function(node) model_tips(model, node, bound)),
        label = sprintf("tips of %s below %d", paste(nodes, collapse = " "), bound)
      )
    }
  }
  beside_cycle <- call_build_tree(edge_rows(c(1, 2), c(5, 6), c(6, 5)), 1L)
  expect_identical(routine_outcome(call_tips_of_nodes(beside_cycle, c(1L, 5L), 10L)),
                   routine_outcome(call_descendants_of_nodes(beside_cycle, 5L, 10L)))
})

test_that("a batch stops at its first failing pair, after the pairs before it had their effects", {
  # 5 and 6 are each other's parent, beside the tree 1 -> 2: the first pair
  # inserts 99 under 0, the second circles the cycle.
  beside_cycle <- edge_rows(c(1, 2), c(5, 6), c(6, 5))
  expect_batch_equals_loop(call_mrca_pairs, call_mrca, beside_cycle, 1L, c(99L, 5L, 2L), c(2L, 2L, 1L),
                           c(99L, 0L, 1L, 2L), "cycle at the second pair",
                           combine = function(answers) as.integer(unlist(answers)))
  # 4 has two parents; 2541 is raised at the third pair.
  two_parents <- edge_rows(c(1, 2), c(2, 3), c(3, 4), c(9, 3))
  expect_batch_equals_loop(call_nodepath_pairs, call_node_path, two_parents, 1L, c(2L, 3L, 4L), 1L,
                           1:4, "2541 at the third pair")
  expect_routine_error(
    call_nodepath_pairs(call_build_tree(two_parents, 1L), c(2L, 3L, 4L), 1L),
    "unexpected dev error 2541: Reached node with no parent while ascending 'from' (node 9)"
  )
})

test_that("batch ids are converted as single ids are, and empty batches look at nothing", {
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(call_mrca_pairs(tree, c(4, 4.9, TRUE), c(5L, 6L, 1L)), c(2L, 1L, 1L))
  expect_identical(call_mrca_pairs(tree, NA, 99L), 0L)
  expect_identical(call_nodepath_pairs(tree, 4L, c(5L, 6L)), list(c(4L, 2L, 5L), c(4L, 2L, 1L, 3L, 6L)))
  expect_identical(call_descendants_of_nodes(tree, c(2, 3), 100), list(c(2L, 5L, 4L), c(3L, 6L)))
  expect_identical(call_tips_of_nodes(tree, c(2, 3.5), 100), list(c(5L, 4L), 6L))

  expect_identical(call_mrca_pairs("no tree", character(0), 1L), integer(0))
  expect_identical(call_nodepath_pairs(NULL, 1L, integer(0)), list())
  expect_identical(call_descendants_of_nodes(NULL, integer(0), "no bound"), list())
  expect_identical(call_tips_of_nodes(NULL, integer(0), "no bound"), list())

  expect_routine_error(
    call_mrca_pairs(tree, "4", 5L),
    "Not compatible with requested type: [type=character; target=integer].", "Rcpp::not_compatible"
  )
  # The second vector is converted first, and both before the handle's test.
  expect_routine_error(
    call_nodepath_pairs(1L, list(4L), "5"),
    "Not compatible with requested type: [type=character; target=integer].", "Rcpp::not_compatible"
  )
  expect_routine_error(
    call_descendants_of_nodes(tree, 1L, 1:2), "Expecting a single value: [extent=2].", "Rcpp::not_compatible"
  )
  expect_routine_error(
    call_tips_of_nodes(tree, "1", 1:2), "Expecting a single value: [extent=2].", "Rcpp::not_compatible"
  )
  expect_routine_error(
    call_mrca_pairs(1L, 4L, 5L), "Expecting an external pointer: [type=integer].", "Rcpp::not_compatible"
  )
  # Equal ids need no index, as in the pairwise query; the first distinct
  # pair makes the address test.
  expect_identical(call_mrca_pairs(reloaded_handle(), c(3L, 99L), c(3L, 99L)), c(3L, 99L))
  expect_routine_error(call_mrca_pairs(reloaded_handle(), c(3L, 4L), c(3L, 5L)), "external pointer is not valid")
})

test_that("a batch stopped by a time limit ends in an R error and leaves the index answering", {
  # A chain whose repeated row keeps the climb level by level: each pair
  # climbs 200,000 levels, so the batch runs for many seconds unless stopped.
  deep_chain <- call_build_tree(rbind(chain_edges(2e5L), c(1L, 2L)), 1L)
  pairs <- rep(2e5L, 1e4)
  on.exit(setTimeLimit(cpu = Inf, elapsed = Inf), add = TRUE)
  setTimeLimit(elapsed = 0.5)
  expect_error(call_mrca_pairs(deep_chain, pairs, -5L), "time limit")
  setTimeLimit(cpu = Inf, elapsed = Inf)

  expect_identical(call_mrca(deep_chain, 2e5L, 10L), 10L)
  expect_identical(call_mrca_pairs(deep_chain, 2e5L, -5L), 0L)
  expect_identical(call_node_path(deep_chain, -5L, 3L), c(-5L, 0L, 1L, 2L, 3L))
})

test_that("long runs of cheap lookups answer a time limit: ranked common ancestors and clade sizes", {
  withr::local_seed(20261217)
  phy <- ape::rtree(2000)
  tree <- tree_index(phy)
  many <- rep(c(1L, 2000L), 2e7)
  # Rank the tree and fill the clade counts first, so that every later
  # lookup is a few memory reads.
  common_ancestor(tree, 1:2000, 2000:1)
  clade_size(tree, 2001L)
  calls <- list(
    quote(common_ancestor(tree, many, 3L)),
    quote(clade_size(tree, many))
  )
  on.exit(setTimeLimit(cpu = Inf, elapsed = Inf), add = TRUE)
  # Each call takes a fifth of a second or more on a fast machine: a limit
  # far below that is reached inside the native loop on any machine.
  for (call in calls) {
    setTimeLimit(elapsed = 0.05)
    expect_error(eval(call), "time limit", label = deparse(call))
    setTimeLimit(cpu = Inf, elapsed = Inf)
  }
  expect_identical(clade_size(tree, 2001L), 2000L)
})
