dev_error <- function(text) paste("Rcpp::exception: unexpected dev error", text)
reserve_error <- "std::length_error: vector::reserve"

test_that("the common ancestor is where the two upward walks meet, 0 beyond the root", {
  cases <- data.frame(
    node1 = c(4L, 4L, 4L, 1L, 3L, 99L, 99L, 99L, 99L, NA),
    node2 = c(5L, 6L, 2L, 6L, 3L, 99L, 4L, 1L, 98L, NA),
    mrca = c(2L, 1L, 2L, 1L, 3L, 99L, 0L, 0L, 0L, NA)
  )
  layouts <- same_tree_layouts(small_tree_edges)
  for (layout in names(layouts)) {
    for (i in seq_len(nrow(cases))) {
      expect_identical(
        call_mrca(call_build_tree(layouts[[layout]], 1L), cases$node1[i], cases$node2[i]),
        cases$mrca[i],
        label = sprintf("%s: mrca(%d, %d)", layout, cases$node1[i], cases$node2[i])
      )
    }
  }
})

test_that("the node path climbs to the meeting node and down again, or names what is missing", {
  cases <- list(
    list(from = 4L, to = 5L, path = c(4L, 2L, 5L)),
    list(from = 4L, to = 6L, path = c(4L, 2L, 1L, 3L, 6L)),
    list(from = 6L, to = 4L, path = c(6L, 3L, 1L, 2L, 4L)),
    list(from = 4L, to = 1L, path = c(4L, 2L, 1L)),
    list(from = 1L, to = 4L, path = c(1L, 2L, 4L)),
    list(from = 4L, to = 4L, path = 4L),
    list(from = 1L, to = 1L, path = 1L),
    list(from = 99L, to = 4L, path = node_not_found("from", 99L)),
    list(from = 4L, to = 98L, path = node_not_found("to", 98L)),
    list(from = 99L, to = 98L, path = node_not_found("from", 99L)),
    list(from = 99L, to = 99L, path = node_not_found("from", 99L)),
    list(from = NA_integer_, to = 1L, path = node_not_found("from", "-2147483648"))
  )
  layouts <- same_tree_layouts(small_tree_edges)
  for (layout in names(layouts)) {
    tree <- call_build_tree(layouts[[layout]], 1L)
    for (case in cases) {
      expect_identical(
        routine_outcome(call_node_path(tree, case$from, case$to)),
        case$path,
        label = sprintf("%s: nodepath(%d, %d)", layout, case$from, case$to)
      )
    }
  }
})

test_that("the node path reports an index that contradicts itself, and always ends", {
  cases <- list(
    # 3's later row makes 9 its parent; 9 has neither parent nor depth.
    list(edge = edge_rows(c(1, 2), c(2, 3), c(3, 4), c(9, 3)), probes = list(
      probe(
        call_node_path(tree, 4L, 1L),
        dev_error("2541: Reached node with no parent while ascending 'from' (node 9)")
      ),
      probe(
        call_node_path(tree, 1L, 4L),
        dev_error("2542: Reached node with no parent while ascending 'to' (node 9)")
      )
    )),
    # 2 and 3 climb into the parent cycle 5 <-> 6 and never meet: 3 depth
    # entries allow 8 steps, and the ninth fails.
    list(edge = edge_rows(c(1, 2), c(1, 3), c(5, 2), c(6, 5), c(5, 6), c(6, 3)), probes = list(
      probe(call_node_path(tree, 2L, 3L), dev_error("2543: nodepath failed to converge"))
    )),
    list(edge = small_tree_edges, probes = list(
      probe(call_mrca(tree, 99L, 98L), 0L),
      probe(call_node_path(tree, 99L, 98L), c(99L, 0L, 98L)),
      probe(call_node_path(tree, 99L, 4L), dev_error("2544: Reached root without convergence"))
    ))
  )
  for (case in cases) {
    layouts <- same_tree_layouts(case$edge)
    for (layout in names(layouts)) expect_probes(call_build_tree(layouts[[layout]], 1L), case$probes, layout)
  }
})

test_that("ids the common ancestor query inserts are seen by later node paths on that handle only", {
  tree <- call_build_tree(small_tree_edges, 1L)
  twin <- call_build_tree(small_tree_edges, 1L)
  expect_probes(tree, list(
    probe(call_node_path(tree, 99L, 4L), node_not_found("from", 99L)),
    probe(call_mrca(tree, 99L, 4L), 0L),
    probe(call_node_path(tree, 99L, 4L), c(99L, 0L, 1L, 2L, 4L))
  ), "inserting handle")
  expect_identical(routine_outcome(call_node_path(twin, 99L, 4L)), node_not_found("from", 99L))
  expect_identical(call_descendants(tree, 1L, 100L), call_descendants(twin, 1L, 100L))

  # Two chains that meet only beyond 8, the root and the only id with a
  # depth: the path from 8 to 18 needs 8 lockstep steps, and each inserted
  # depth entry allows one more.
  two_chains <- call_build_tree(rbind(chain_edges(8L), chain_edges(8L) + 10L), 8L)
  expect_probes(two_chains, list(
    probe(call_mrca(two_chains, 8L, 18L), 0L),
    probe(call_node_path(two_chains, 8L, 18L), dev_error("2543: nodepath failed to converge")),
    probe(call_mrca(two_chains, 50L, 8L), 0L),
    probe(call_node_path(two_chains, 8L, 18L), c(8:1, 0L, 11:18))
  ), "step bound")
})

test_that("a parent cycle outside the root's subtree fails the common ancestor query", {
  cycle_message <- function(node1, node2) {
    sprintf("nodes %d and %d have no common ancestor: their parent links form a cycle", node1, node2)
  }
  beside_cycle <- call_build_tree(edge_rows(c(1, 2), c(5, 6), c(6, 5)), 1L)
  expect_routine_error(call_mrca(beside_cycle, 5L, 2L), cycle_message(5L, 2L))
  expect_routine_error(call_mrca(beside_cycle, 2L, 6L), cycle_message(2L, 6L))

  # 0, where walks end, has the parent 5 here, and 5 gets the parent 0.
  zero_as_child <- call_build_tree(edge_rows(c(1, 2), c(5, 0)), 1L)
  expect_routine_error(call_mrca(zero_as_child, 2L, 0L), cycle_message(2L, 0L))
  expect_identical(call_mrca(zero_as_child, 2L, 5L), 0L)
})

# In trees where no id is the child of two rows the common-ancestor query
# climbs through shortcut links; two rows with one child, on ids that the
# queries never touch, turn the shortcuts off and leave every answer as it
# was. Random trees of up to a few hundred nodes, with chains long enough
# for links of every length, must then answer every sequence of queries
# alike, with the paths showing any entry the common-ancestor query inserted.
test_that("shortcut climbs find the same common ancestors as level-by-level climbs", {
  withr::local_seed(20261217)
  random_tree <- function(size) {
    labels <- sample(c(-3:300, NA), size)
    # Each node hangs under the one before it or under a random earlier one.
    parent_of <- vapply(seq_len(size)[-1], function(i) {
      if (runif(1) < 0.6) i - 1L else sample.int(i - 1L, 1)
    }, integer(1))
    edge <- cbind(labels[parent_of], labels[-1])
    list(edge = edge[sample.int(nrow(edge)), , drop = FALSE], labels = labels)
  }
  shared_child <- edge_rows(c(301, 303), c(302, 303))
  for (case in 1:60) {
    tree <- random_tree(sample(c(1:20, 100, 250), 1))
    # The root is the top, or a node inside, or an id in no row.
    root <- sample(c(tree$labels[1], sample(tree$labels, 1), 500L), 1)
    edge <- if (runif(1) < 0.2) rbind(tree$edge, edge_rows(c(-10, -11), c(-11, -12))) else tree$edge
    shortcuts <- call_build_tree(edge, root)
    level_by_level <- call_build_tree(rbind(edge, shared_child), root)
    probe_ids <- c(tree$labels, -12:-10, 0L, 500L, NA)
    observed <- list()
    expected <- list()
    for (step in 1:40) {
      query <- sample(list(call_mrca, call_node_path), 1)[[1]]
      ids <- sample(probe_ids, 2, replace = TRUE)
      observed[[step]] <- routine_outcome(query(shortcuts, ids[1], ids[2]))
      expected[[step]] <- routine_outcome(query(level_by_level, ids[1], ids[2]))
    }
    expect_identical(observed, expected, info = paste("case", case))
  }
})

test_that("handles are tested before equal ids are answered, addresses only when the index is read", {
  cleared <- reloaded_handle()
  foreign <- foreign_pointer()
  not_a_pointer <- function(type) sprintf("Rcpp::not_compatible: Expecting an external pointer: [type=%s].", type)
  not_valid <- "Rcpp::exception: external pointer is not valid"
  not_made_here <- "Rcpp::exception: external pointer is not a tree index made by dendrokit"
  cases <- list(
    probe(call_mrca(cleared, 5L, 5L), 5L),
    probe(call_mrca(foreign, 5L, 5L), 5L),
    probe(call_mrca(cleared, 4L, 5L), not_valid),
    probe(call_mrca(1L, 5L, 5L), not_a_pointer("integer")),
    probe(call_mrca(NULL, 5L, 5L), not_a_pointer("NULL")),
    probe(call_node_path(cleared, 4L, 4L), not_valid),
    probe(call_node_path(list(), 4L, 4L), not_a_pointer("list")),
    probe(call_descendants(cleared, 99L, -5L), not_valid),
    probe(call_descendants(1L, 5L, -1L), not_a_pointer("integer")),
    probe(call_non_descendants(cleared, 1L, -1L), not_valid),
    probe(call_non_descendants(foreign, 1L, -1L), not_made_here),
    probe(call_non_descendants("tree", 5L, -1L), not_a_pointer("character"))
  )
  expect_probes(NULL, cases, "handle tests")
})

test_that("descendants come depth-first, last row first, and non-descendants are the rest up to the bound", {
  whole_walk <- c(10L, 4L, 11L, 2L, 1L, 3L)
  cases <- list(
    list(node = 10L, maxId = 100L, descendants = whole_walk, non_descendants = setdiff(1:100, whole_walk)),
    list(node = 10L, maxId = 5L, descendants = c(4L, 2L, 1L, 3L), non_descendants = 5L),
    list(node = 10L, maxId = 4L, descendants = c(4L, 2L, 1L, 3L), non_descendants = integer(0)),
    list(node = 11L, maxId = 100L, descendants = c(11L, 2L, 1L), non_descendants = setdiff(1:100, c(1L, 2L, 11L))),
    list(node = 11L, maxId = 6L, descendants = c(2L, 1L), non_descendants = 3:6),
    list(node = 11L, maxId = 1L, descendants = 1L, non_descendants = integer(0)),
    list(node = 3L, maxId = 100L, descendants = 3L, non_descendants = setdiff(1:100, 3L)),
    list(node = 99L, maxId = 100L, descendants = 99L, non_descendants = setdiff(1:100, 99L)),
    list(node = 99L, maxId = 50L, descendants = integer(0), non_descendants = 1:50),
    list(node = 99L, maxId = 3L, descendants = integer(0), non_descendants = 1:3),
    list(node = 10L, maxId = 0L, descendants = integer(0), non_descendants = integer(0)),
    list(node = 10L, maxId = -1L, descendants = integer(0), non_descendants = reserve_error),
    list(node = 10L, maxId = -2L, descendants = integer(0), non_descendants = reserve_error),
    list(node = 10L, maxId = NA_integer_, descendants = integer(0), non_descendants = reserve_error),
    list(node = 10L, maxId = .Machine$integer.max, descendants = whole_walk, non_descendants = reserve_error)
  )
  layouts <- same_tree_layouts(subtree_walk_edges)
  for (layout in names(layouts)) {
    tree <- call_build_tree(layouts[[layout]], 10L)
    for (case in cases) {
      label <- sprintf("%s: node %d, maxId %d", layout, case$node, case$maxId)
      expect_identical(call_descendants(tree, case$node, case$maxId), case$descendants, label = label)
      expect_identical(
        routine_outcome(call_non_descendants(tree, case$node, case$maxId)), case$non_descendants, label = label
      )
    }
  }
})

test_that("a child listed twice is walked twice but excluded once, and ids below 1 are walked too", {
  cases <- list(
    second_parent = list(edge = rbind(subtree_walk_edges, c(10L, 12L), c(12L, 2L)), probes = list(
      probe(call_descendants(tree, 10L, 100L), c(10L, 12L, 2L, 4L, 11L, 2L, 1L, 3L)),
      probe(call_non_descendants(tree, 10L, 5L), 5L)
    )),
    repeated_row = list(edge = rbind(subtree_walk_edges, c(10L, 11L)), probes = list(
      probe(call_descendants(tree, 10L, 100L), c(10L, 11L, 2L, 1L, 4L, 11L, 2L, 1L, 3L)),
      probe(call_non_descendants(tree, 10L, 12L), c(5:9, 12L))
    )),
    negative_ids = list(edge = edge_rows(c(10, 0), c(0, -1), c(0, NA), c(-1, -5)), probes = list(
      probe(call_descendants(tree, 10L, -1L), c(NA, -1L, -5L)),
      probe(call_non_descendants(tree, 10L, 10L), 1:9),
      probe(call_non_descendants(tree, -1L, 3L), 1:3)
    ))
  )
  for (name in names(cases)) expect_probes(call_build_tree(cases[[name]]$edge, 10L), cases[[name]]$probes, name)
})

test_that("a cycle of child lists under the start node fails both descendant queries", {
  pattern <- function(node, on_cycle) {
    on_cycle <- paste(on_cycle, collapse = "|")
    sprintf("^Rcpp::exception: subtree of node %d has a cycle through node (%s)$", node, on_cycle)
  }
  beside_cycle <- call_build_tree(edge_rows(c(1, 2), c(5, 6), c(6, 5)), 1L)
  expect_match(routine_outcome(call_descendants(beside_cycle, 5L, 10L)), pattern(5L, 5:6))
  expect_match(routine_outcome(call_non_descendants(beside_cycle, 6L, 10L)), pattern(6L, 5:6))
  expect_identical(call_descendants(beside_cycle, 1L, 10L), 1:2)

  below_start <- call_build_tree(edge_rows(c(1, 2), c(2, 3), c(3, 2)), 9L)
  expect_match(routine_outcome(call_descendants(below_start, 1L, 10L)), pattern(1L, 2:3))
})

test_that("walks over a chain of a million nodes need no deep machine stack", {
  n <- 1e6L
  chain <- call_build_tree(chain_edges(n), 1L)
  expect_identical(call_mrca(chain, n, n - 1L), n - 1L)
  expect_identical(call_mrca(chain, 1L, n), 1L)
  expect_identical(call_mrca(chain, n, n + 1L), 0L)
  expect_identical(call_node_path(chain, n, 1L), rev(seq_len(n)))
  expect_identical(call_node_path(chain, 2L, n), 2:n)
  expect_identical(call_descendants(chain, 1L, n), seq_len(n))
  expect_identical(call_non_descendants(chain, 2L, n), 1L)

  # With a leaf beside each link, listed first and so taken last, every leaf
  # waits until the end of the chain: hundreds of children pending at once.
  k <- 300L
  comb <- call_build_tree(rbind(cbind(1:k, 1000L + 1:k), chain_edges(k + 1L))[order(rep(1:k, 2)), ], 1L)
  expect_identical(call_descendants(comb, 1L, 2000L), c(1:(k + 1L), (1000L + k):1001L))

  # Closed into one ring; with the root elsewhere the build does not walk it.
  ring <- call_build_tree(rbind(chain_edges(n), c(n, 1L)), 0L)
  expect_match(
    routine_outcome(call_descendants(ring, 1L, n)),
    "^Rcpp::exception: subtree of node 1 has a cycle through node [0-9]+$"
  )
  expect_identical(
    routine_outcome(call_mrca(ring, 1L, 2L)),
    "Rcpp::exception: nodes 1 and 2 have no common ancestor: their parent links form a cycle"
  )
})
