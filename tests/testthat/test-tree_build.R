test_that("the build indexes children in row order, the last parent and the last depth", {
  cases <- list(
    no_rows = list(edge = no_edges, root = 5L, probes = list(
      probe(call_node_path(tree, 5L, 5L), 5L),
      probe(call_node_path(tree, 1L, 1L), node_not_found("from", 1L)),
      probe(call_descendants(tree, 5L, 10L), 5L),
      probe(call_non_descendants(tree, 5L, 3L), 1:3)
    )),
    root_absent = list(edge = small_tree_edges, root = 7L, probes = list(
      probe(call_node_path(tree, 7L, 7L), 7L),
      probe(call_node_path(tree, 1L, 1L), node_not_found("from", 1L)),
      probe(call_node_path(tree, 7L, 4L), node_not_found("to", 4L)),
      probe(call_descendants(tree, 1L, 10L), c(1L, 3L, 6L, 2L, 5L, 4L))
    )),
    # The root keeps its parent entry: the walk from 2 passes 1 before it
    # reaches the 0 that the common-ancestor query gave 1 (7 is at 0 a step
    # earlier and stays there, so 0 shows twice).
    root_a_leaf = list(edge = edge_rows(c(1, 2)), root = 2L, probes = list(
      probe(call_node_path(tree, 1L, 2L), node_not_found("from", 1L)),
      probe(call_mrca(tree, 2L, 7L), 0L),
      probe(call_node_path(tree, 2L, 7L), c(2L, 1L, 0L, 0L, 7L))
    )),
    root_not_the_top = list(edge = edge_rows(c(1, 2), c(2, 3), c(2, 4)), root = 2L, probes = list(
      probe(call_node_path(tree, 3L, 4L), c(3L, 2L, 4L)),
      probe(call_node_path(tree, 3L, 2L), c(3L, 2L)),
      probe(call_node_path(tree, 1L, 3L), node_not_found("from", 1L)),
      probe(call_descendants(tree, 1L, 10L), c(1L, 2L, 4L, 3L)),
      probe(call_mrca(tree, 2L, 7L), 0L),
      probe(call_node_path(tree, 2L, 7L), c(2L, 1L, 0L, 0L, 7L))
    )),
    child_order = list(edge = edge_rows(c(1, 3), c(1, 2)), root = 1L, probes = list(
      probe(call_descendants(tree, 1L, 10L), c(1L, 2L, 3L))
    )),
    repeated_row = list(edge = edge_rows(c(1, 2), c(1, 2)), root = 1L, probes = list(
      probe(call_descendants(tree, 1L, 10L), c(1L, 2L, 2L)),
      probe(call_node_path(tree, 2L, 1L), c(2L, 1L)),
      probe(call_node_path(tree, 1L, 2L), c(1L, 2L))
    )),
    # 4 is queued once per parent, and so is 5 below it.
    two_parents = list(edge = edge_rows(c(1, 2), c(1, 3), c(2, 4), c(3, 4), c(4, 5)), root = 1L, probes = list(
      probe(call_node_path(tree, 5L, 1L), c(5L, 4L, 3L, 1L)),
      probe(call_node_path(tree, 5L, 2L), c(5L, 4L, 3L, 1L, 2L)),
      probe(call_descendants(tree, 1L, 10L), c(1L, 3L, 4L, 5L, 2L, 4L, 5L))
    )),
    # 3 gets depth 1 from 1, then depth 2 from 2, and keeps 2; its parent is
    # 1, so climbing two steps from 3 runs past the root.
    two_paths_of_different_length = list(edge = edge_rows(c(1, 2), c(2, 3), c(1, 3)), root = 1L, probes = list(
      probe(
        call_node_path(tree, 3L, 1L),
        "Rcpp::exception: unexpected dev error 2541: Reached node with no parent while ascending 'from' (node 1)"
      ),
      probe(call_node_path(tree, 2L, 1L), c(2L, 1L))
    )),
    extra_columns = list(edge = cbind(small_tree_edges, 99L, 98L), root = 1L, probes = list(
      probe(call_node_path(tree, 4L, 6L), c(4L, 2L, 1L, 3L, 6L)),
      probe(call_descendants(tree, 99L, 100L), 99L),
      probe(call_node_path(tree, 98L, 98L), node_not_found("from", 98L))
    )),
    zero_negative_and_missing_ids = list(
      edge = edge_rows(c(10, 0), c(0, -1), c(0, NA), c(-1, -5)), root = 10L, probes = list(
        probe(call_descendants(tree, 10L, 100L), c(10L, 0L, NA, -1L, -5L)),
        probe(call_node_path(tree, -5L, NA), c(-5L, -1L, 0L, NA)),
        probe(call_mrca(tree, -5L, NA), 0L),
        probe(call_mrca(tree, -5L, -1L), -1L)
      )
    )
  )
  for (name in names(cases)) {
    case <- cases[[name]]
    layouts <- same_tree_layouts(case$edge)
    for (layout in names(layouts)) {
      expect_probes(call_build_tree(layouts[[layout]], case$root), case$probes, paste(name, layout))
    }
  }
})

test_that("a cycle of child lists reachable from the root fails the build, naming an id on it", {
  cases <- list(
    list(edge = edge_rows(c(1, 1)), on_cycle = 1L),
    list(edge = edge_rows(c(1, 2), c(2, 2)), on_cycle = 2L),
    list(edge = edge_rows(c(1, 2), c(2, 3), c(3, 1)), on_cycle = 1:3),
    list(edge = edge_rows(c(1, 2), c(2, 3), c(3, 2), c(1, 4)), on_cycle = 2:3),
    list(edge = rbind(chain_edges(1e6L), c(1e6L, 1L)), on_cycle = seq_len(1e6L))
  )
  pattern <- "^edge matrix has a cycle through node (-?[0-9]+), reachable from root 1$"
  for (case in cases) {
    condition <- tryCatch(call_build_tree(case$edge, 1L), error = identity)
    expect_identical(class(condition), c("Rcpp::exception", "C++Error", "error", "condition"))
    expect_match(conditionMessage(condition), pattern)
    expect_true(as.integer(sub(pattern, "\\1", conditionMessage(condition))) %in% case$on_cycle)
  }

  # A cycle elsewhere, or a child reached along many paths, is no cycle.
  expect_identical(
    call_descendants(call_build_tree(edge_rows(c(1, 2), c(5, 6), c(6, 5)), 1L), 1L, 10L),
    c(1L, 2L)
  )
  deep_and_repeated <- call_build_tree(rbind(chain_edges(1e6L), c(1L, 2L)), 1L)
  expect_identical(call_node_path(deep_and_repeated, 1e6L, 1L), rev(seq_len(1e6L)))
})

collect_warnings <- function(object) {
  messages <- character(0)
  value <- withCallingHandlers(object, warning = function(warning) {
    messages <<- c(messages, conditionMessage(warning))
    invokeRestart("muffleWarning")
  })
  list(value = value, warnings = messages)
}

test_that("missing matrix columns warn once per missing element and read as NA", {
  out_of_bounds <- function(index, size) sprintf("subscript out of bounds (index %d >= vector size %d)", index, size)

  one_column <- collect_warnings(call_build_tree(matrix(1:3, ncol = 1), 1L))
  expect_identical(one_column$warnings, out_of_bounds(3:5, 3L))
  expect_identical(call_descendants(one_column$value, 1L, 10L), c(1L, NA))

  no_columns <- collect_warnings(call_build_tree(matrix(integer(0), nrow = 2, ncol = 0), 1L))
  expect_identical(no_columns$warnings, out_of_bounds(c(0L, 2L, 1L, 3L), 0L))
  expect_identical(call_descendants(no_columns$value, 1L, 10L), 1L)

  for (edge in list(matrix(integer(0), 0, 0), matrix(integer(0), 0, 1))) {
    expect_identical(collect_warnings(call_build_tree(edge, 1L))$warnings, character(0))
  }

  # A warning that unwinds, as under warn = 2, ends the build with an R error
  # and leaves R able to go on.
  withr::with_options(list(warn = 2), expect_error(
    call_build_tree(matrix(1:3, ncol = 1), 1L),
    "(converted from warning) subscript out of bounds (index 3 >= vector size 3)",
    fixed = TRUE
  ))
  expect_identical(call_node_path(call_build_tree(small_tree_edges, 1L), 4L, 5L), c(4L, 2L, 5L))

  # The warning names the R call that reached the routine, whether or not
  # that function has been byte-compiled yet, and so does warn = 2's error.
  build_one_column <- function(edge) .Call(dendrokit:::`_dendrokit_rcpp_buildTree`, edge, 1L)
  compiled <- compiler::cmpfun(build_one_column)
  expect_identical(
    tryCatch(build_one_column(matrix(1:3, 3, 1)), warning = conditionCall),
    quote(build_one_column(matrix(1:3, 3, 1)))
  )
  expect_identical(tryCatch(compiled(matrix(1:3, 3, 1)), warning = conditionCall), quote(compiled(matrix(1:3, 3, 1))))
  withr::with_options(list(warn = 2), expect_identical(
    tryCatch(build_one_column(matrix(1:3, 3, 1)), error = conditionCall),
    quote(build_one_column(matrix(1:3, 3, 1)))
  ))
})

test_that("a handle is a bare external pointer, and each build makes a new one", {
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(typeof(tree), "externalptr")
  expect_null(attributes(tree))
  expect_false(identical(tree, call_build_tree(small_tree_edges, 1L)))
})

test_that("saved handles and external pointers made elsewhere are refused by every query", {
  saved_file <- withr::local_tempfile(fileext = ".rds")
  saveRDS(call_build_tree(small_tree_edges, 1L), saved_file)
  handles <- list(
    serialized = list(tree = reloaded_handle(), message = "external pointer is not valid"),
    read_from_file = list(tree = readRDS(saved_file), message = "external pointer is not valid"),
    foreign = list(tree = foreign_pointer(), message = "external pointer is not a tree index made by dendrokit")
  )
  for (handle in handles) {
    tree <- handle$tree
    expect_routine_error(call_mrca(tree, 4L, 5L), handle$message)
    expect_routine_error(call_node_path(tree, 4L, 4L), handle$message)
    expect_routine_error(call_descendants(tree, 1L, 10L), handle$message)
    expect_routine_error(call_non_descendants(tree, 1L, 10L), handle$message)
  }
})

test_that("handles are collected without trouble, and a handle still referenced keeps its index", {
  kept <- call_build_tree(small_tree_edges, 1L)
  alias <- kept
  for (i in 1:200) call_build_tree(chain_edges(1000L), 1L)
  rm(kept)
  gc()
  gc()
  expect_identical(call_node_path(alias, 4L, 6L), c(4L, 2L, 1L, 3L, 6L))
  expect_identical(call_descendants(call_build_tree(chain_edges(5L), 1L), 1L, 5L), 1:5)
})

# Ids are stored by offset when the matrix's ids are dense and through a hash
# map when they are sparse; both must answer alike. Spreading every id by a
# factor keeps order, sign, 0 and NA, so the same queries on the spread ids
# must give the spread answers, and the same messages up to their numbers.
test_that("dense and hashed id storage answer every query alike", {
  spread <- function(ids) {
    small <- !is.na(ids) & abs(ids) <= 1000L
    ids[small] <- ids[small] * 100003L
    ids
  }
  outcome <- function(expr) {
    tryCatch(expr, error = function(e) {
      paste(class(e)[1], gsub("-?[0-9]+", "#", conditionMessage(e)))
    })
  }
  queries <- list(call_mrca, call_node_path, call_descendants)
  probe_ids <- c(-4:14, NA_integer_, .Machine$integer.max)
  withr::local_seed(20261216)
  # Errors are slow under valgrind, and this test is mostly errors.
  cases <- case_count(300, 30)
  for (case in seq_len(cases)) {
    rows <- sample(1:12, 1)
    edge <- matrix(sample(c(-2:10, NA), 2 * rows, replace = TRUE,
                          prob = c(rep(1, 13), 0.2)), ncol = 2)
    root <- sample(-2:10, 1)
    dense <- outcome(call_build_tree(edge, root))
    sparse <- outcome(call_build_tree(matrix(spread(edge), ncol = 2), spread(root)))
    if (is.character(dense)) {
      expect_identical(sparse, dense)
      next
    }
    expected <- list()
    observed <- list()
    for (step in 1:25) {
      query <- sample(queries, 1)[[1]]
      ids <- sample(probe_ids, 2, replace = TRUE)
      answer <- outcome(query(dense, ids[1], ids[2]))
      expected[[step]] <- if (is.character(answer)) answer else spread(answer)
      observed[[step]] <- outcome(query(sparse, spread(ids[1]), spread(ids[2])))
    }
    expect_identical(observed, expected, info = paste("case", case))
  }
})

# The build walks each reached id once, where the breadth-first
# pass takes one queue entry per path and keeps the last depth it assigns.
# The node path reads nothing but those depths and the parent entries, so its
# answers for every pair, errors included, show any depth that differs.
test_that("the build's depths are those of the breadth-first pass, on DAGs with repeats", {
  withr::local_seed(20261218)
  cases <- case_count(60, 10)
  for (case in seq_len(cases)) {
    dag <- random_dag_edges(sample(2:11, 1), c(-3:14, NA))
    root <- sample(c(dag$nodes[1], sample(dag$nodes, 1), 99L), 1)
    probes <- c(dag$nodes, 99L)
    layouts <- same_tree_layouts(dag$edge)
    for (layout in names(layouts)) {
      edge <- layouts[[layout]]
      model <- model_index(edge[, 1:2, drop = FALSE], root)
      tree <- call_build_tree(edge, root)
      observed <- list()
      expected <- list()
      for (from in probes) {
        for (to in probes) {
          observed[[length(observed) + 1L]] <- routine_outcome(call_node_path(tree, from, to))
          expected[[length(expected) + 1L]] <- model_node_path(model, from, to)
        }
      }
      expect_identical(observed, expected, info = paste("case", case, layout))
    }
  }
})

test_that("inputs whose paths double at each level build at once, with their breadth-first depths", {
  inputs <- doubling_inputs()
  chain <- call_build_tree(inputs$chain_twice$edge, 1L)
  expect_identical(call_node_path(chain, 41L, 1L), 41:1)
  expect_identical(call_node_path(chain, 20L, 30L), 20:30)
  expect_identical(call_mrca(chain, 41L, 2L), 2L)

  comb <- call_build_tree(inputs$left_comb_twice$edge, 41L)
  expect_identical(call_node_path(comb, 40L, 1L), c(40L, 79:41, 1L))

  # 40 keeps the depth of its longest path, 39, and the parent of its last
  # row, 38: its climb of 39 steps runs out of parents at 1, 20 steps up.
  ladder <- call_build_tree(inputs$ladder$edge, 1L)
  expect_identical(
    routine_outcome(call_node_path(ladder, 40L, 1L)),
    "Rcpp::exception: unexpected dev error 2541: Reached node with no parent while ascending 'from' (node 1)"
  )
  expect_identical(call_node_path(ladder, 2L, 1L), 2:1)
})

test_that("an interrupted build ends in an R error and leaves R able to go on", {
  edge <- chain_edges(3e6L)
  condition <- tryCatch({
    setTimeLimit(elapsed = 0.01, transient = TRUE)
    call_build_tree(edge, 1L)
  }, error = identity, finally = setTimeLimit(elapsed = Inf))
  if (inherits(condition, "error")) expect_match(conditionMessage(condition), "time limit")
  expect_identical(call_node_path(call_build_tree(small_tree_edges, 1L), 4L, 6L), c(4L, 2L, 1L, 3L, 6L))
})

# A tree whose rows the root all reaches, once each, is numbered
# breadth-first and keeps no child lists of its own: they come back from
# its order. A row the root does not reach keeps the lists; a row above the
# root sends the build through its depth-first walk. Every form must answer
# as the model walks do, and all forms alike where the model is silent.
test_that("trees answer alike whether their child lists are kept or given back by the order", {
  withr::local_seed(20261220)
  forms <- list(
    all_rows_reached = function(edge, root) edge,
    a_row_unreached = function(edge, root) rbind(edge, c(900L, 901L)),
    root_under_a_row = function(edge, root) rbind(c(902L, root), edge)
  )
  for (case in seq_len(case_count(40, 8))) {
    size <- if (case == 1) 30L else sample(2:40, 1)
    parents <- if (case == 1) rep(1L, size - 1L) else 1L + as.integer(floor(stats::runif(size - 1L) * seq_len(size - 1L)))
    ids <- sample.int(3L * size, size) - size
    edge <- cbind(ids[parents], ids[-1L])[sample.int(size - 1L), , drop = FALSE]
    root <- ids[1]
    model <- model_index(edge, root)
    probes <- c(ids, 5000L)
    shuffled <- sample(ids)
    lineage <- list()
    for (form in names(forms)) {
      tree <- call_build_tree(forms[[form]](edge, root), root)
      label <- paste("case", case, form)
      for (node in probes) {
        expect_identical(call_descendants(tree, node, 200L), model_descendants(model, node, 200L), info = label)
        expect_identical(call_non_descendants(tree, node, 200L), model_non_descendants(model, node, 200L), info = label)
      }
      pairs <- matrix(sample(probes, 20, replace = TRUE), ncol = 2)
      for (pair in seq_len(nrow(pairs))) {
        expect_identical(routine_outcome(call_node_path(tree, pairs[pair, 1], pairs[pair, 2])),
                         model_node_path(model, pairs[pair, 1], pairs[pair, 2]), info = label)
      }
      lineage[[form]] <- list(
        call_clade_sizes(tree, ids, FALSE), call_clade_sizes(tree, ids, TRUE), call_ancestors(tree, ids),
        call_is_ancestor(tree, shuffled, ids), call_descendants_of_nodes(tree, ids, 200L)
      )
    }
    expect_identical(lineage$a_row_unreached, lineage$all_rows_reached, info = paste("case", case))
    expect_identical(lineage$root_under_a_row, lineage$all_rows_reached, info = paste("case", case))
  }
})

# Rows that list a tree parent first over one range of ids (as read_tree()
# and ape's cladewise order give them) are built in passes over the rows;
# any other rows by the walks. Both must leave the same index.
test_that("rows that list a tree parent first build what the same rows in other orders build", {
  withr::local_seed(20261223)
  for (case in 1:30) {
    size <- if (case == 1) 2L else sample(3:60, 1)
    # Node k's parent comes before it (one of the last few, in every other
    # case, for deep trees whose jump links span several levels); node 1 is
    # the root.
    before <- seq_len(size - 1L)
    parent_of <- c(NA, if (case %% 2 == 0) pmax(1L, before + 1L - sample.int(3L, size - 1L, replace = TRUE))
                       else 1L + as.integer(floor(stats::runif(size - 1L) * before)))
    rows <- cbind(parent_of[-1], 2:size)
    depth <- integer(size)
    for (node in 2:size) depth[node] <- depth[parent_of[node]] + 1L
    preorder <- function(node) c(node, unlist(lapply(which(parent_of == node), preorder)))
    same_ids <- function(node) node
    # Each form lists the same rows, siblings in the same order, and names
    # node k by id(k).
    forms <- list(
      parent_first = list(rows = rows, id = same_ids),
      preorder = list(rows = rows[match(preorder(1L)[-1], rows[, 2]), , drop = FALSE], id = same_ids),
      shifted_ids = list(rows = rows, id = function(node) node - 100L),
      deepest_first = list(rows = rows[order(-depth[rows[, 2]]), , drop = FALSE], id = same_ids),
      id_gap = list(rows = rows, id = function(node) ifelse(node == size, size + 5L, node))
    )
    nodes <- seq_len(size)
    pairs <- cbind(rep_len(nodes, 3L * max(size, 4L)), sample(nodes, 3L * max(size, 4L), replace = TRUE))
    answers <- list()
    for (form in names(forms)) {
      id <- forms[[form]]$id
      edge <- matrix(as.integer(id(forms[[form]]$rows)), ncol = 2)
      root <- as.integer(id(1L))
      tree <- call_build_tree(edge, root)
      model <- model_index(edge, root)
      label <- paste("case", case, form)
      ids <- as.integer(id(nodes))
      probed <- ids[unique(c(1L, sample.int(size, min(size, 12L))))]
      expect_identical(lapply(probed, call_descendants, tree = tree, maxId = 200L),
                       lapply(probed, model_descendants, model = model, maxId = 200L), info = label)
      from <- ids[pairs[1:10, 1]]
      to <- ids[pairs[1:10, 2]]
      expect_identical(Map(function(a, b) routine_outcome(call_node_path(tree, a, b)), from, to),
                       Map(model_node_path, list(model), from, to), info = label)
      node_of <- function(found) match(found, ids)
      # One pair at a time climbs the jump links; a batch of pairs as large
      # as these takes the ranked tree.
      answers[[form]] <- list(
        node_of(mapply(call_mrca, list(tree), ids[pairs[, 1]], ids[pairs[, 2]])),
        node_of(call_mrca_pairs(tree, ids[pairs[, 1]], ids[pairs[, 2]])),
        call_clade_sizes(tree, ids, FALSE), call_clade_sizes(tree, ids, TRUE),
        lapply(call_ancestors(tree, ids), node_of), call_is_ancestor(tree, ids[pairs[, 1]], ids[pairs[, 2]]),
        lapply(call_descendants_of_nodes(tree, ids, 1000L), node_of)
      )
    }
    for (form in names(forms)[-1]) expect_identical(answers[[form]], answers$parent_first, info = paste("case", case, form))
  }
})
