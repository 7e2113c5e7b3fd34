test_that("the five routines lead the table in their order, with dynamic lookup off", {
  routines <- getDLLRegisteredRoutines("dendrokit")
  # Routines added later come after them.
  expect_identical(
    head(vapply(routines$.Call, `[[`, "", "name"), 5),
    c(
      "_dendrokit_rcpp_buildTree", "_dendrokit_rcpp_getDescendantsFast",
      "_dendrokit_rcpp_getNonDescendantsFast", "_dendrokit_rcpp_nodepathFast",
      "_dendrokit_rcpp_getMRCA"
    ),
    ignore_attr = TRUE
  )
  expect_identical(
    head(vapply(routines$.Call, `[[`, 0L, "numParameters"), 5),
    c(2L, 3L, 3L, 3L, 3L),
    ignore_attr = TRUE
  )
  expect_length(routines$.C, 0)
  expect_length(routines$.Fortran, 0)
  expect_length(routines$.External, 0)
  expect_false(getLoadedDLLs()[["dendrokit"]][["dynamicLookup"]])

  # Symbols are not forced: the registered name works as a string too.
  handle <- .Call("_dendrokit_rcpp_buildTree", small_tree_edges, 1L, PACKAGE = "dendrokit")
  expect_identical(.Call("_dendrokit_rcpp_getMRCA", handle, 4L, 6L, PACKAGE = "dendrokit"), 1L)
})

test_that("the lineage and subtree-tip routines follow the five, with their argument counts", {
  routines <- getDLLRegisteredRoutines("dendrokit")$.Call
  lineage <- c(
    "_dendrokit_rcpp_getMRCAOfSets" = 2L, "_dendrokit_rcpp_getAncestryOfPairs" = 3L,
    "_dendrokit_rcpp_getAncestors" = 2L, "_dendrokit_rcpp_getCladeSizes" = 3L, "_dendrokit_rcpp_getNodeDistances" = 5L,
    "_dendrokit_rcpp_getChildren" = 2L, "_dendrokit_rcpp_getParents" = 2L,
    "_dendrokit_rcpp_getTipsOfNodes" = 3L
  )
  names <- vapply(routines, `[[`, "", "name")
  expect_true(all(match(names(lineage), names) > 5))
  expect_identical(vapply(routines[names(lineage)], `[[`, 0L, "numParameters"), lineage)
})

# Leaves 1, 4 and NA under root 100: every query below answers differently
# for the ids 1, 4 and NA, so a wrongly converted id shows in the answer.
conversion_tree <- call_build_tree(edge_rows(c(100, 1), c(100, 4), c(100, NA)), 100L)
id_arguments <- list(
  buildTree_root = function(id) {
    tree <- call_build_tree(no_edges, id)
    vapply(c(1L, 4L, NA), function(candidate) {
      identical(routine_outcome(call_node_path(tree, candidate, candidate)), candidate)
    }, logical(1))
  },
  getMRCA_node1 = function(id) c(call_mrca(conversion_tree, id, 1L), call_mrca(conversion_tree, id, 4L)),
  getMRCA_node2 = function(id) c(call_mrca(conversion_tree, 1L, id), call_mrca(conversion_tree, 4L, id)),
  nodepathFast_from = function(id) call_node_path(conversion_tree, id, 4L),
  nodepathFast_to = function(id) call_node_path(conversion_tree, 4L, id),
  getDescendantsFast_node = function(id) call_descendants(conversion_tree, id, 100L),
  getDescendantsFast_maxId = function(id) call_descendants(conversion_tree, 100L, id),
  getNonDescendantsFast_node = function(id) call_non_descendants(conversion_tree, id, 5L),
  getTipsOfNodes_maxId = function(id) call_tips_of_nodes(conversion_tree, 100L, id),
  getNonDescendantsFast_maxId = function(id) {
    tryCatch(call_non_descendants(conversion_tree, 4L, id), "std::length_error" = conditionMessage)
  }
)

test_that("every id argument takes R values coerced to one integer", {
  accepted <- list(
    list(value = 4L, as = 4L),
    list(value = 4.9, as = 4L),
    list(value = TRUE, as = 1L),
    list(value = NA, as = NA_integer_),
    list(value = NA_real_, as = NA_integer_),
    list(value = as.raw(4), as = 4L),
    list(value = complex(real = 4), as = 4L)
  )
  for (argument in names(id_arguments)) {
    routine <- id_arguments[[argument]]
    for (case in accepted) {
      expect_identical(routine(case$value), routine(case$as), label = paste(argument, deparse(case$value)))
    }
  }
})

test_that("every id argument refuses values that are not one integer", {
  single_value <- function(extent) sprintf("Expecting a single value: [extent=%d].", extent)
  not_integer <- function(type) sprintf("Not compatible with requested type: [type=%s; target=integer].", type)
  refused <- list(
    list(value = integer(0), message = single_value(0L)),
    list(value = NULL, message = single_value(0L)),
    list(value = 1:2, message = single_value(2L)),
    list(value = list(1, 2), message = single_value(2L)),
    list(value = "4", message = not_integer("character")),
    list(value = list(4L), message = not_integer("list"))
  )
  for (argument in names(id_arguments)) {
    for (case in refused) {
      expect_routine_error(id_arguments[[argument]](case$value), case$message, "Rcpp::not_compatible")
    }
  }
})

test_that("of two bad arguments the last one is reported, and conversions precede handle tests", {
  single_value <- function(extent) sprintf("Rcpp::not_compatible: Expecting a single value: [extent=%d].", extent)
  not_integer <- "Rcpp::not_compatible: Not compatible with requested type: [type=character; target=integer]."
  expect_probes(conversion_tree, list(
    probe(call_mrca(tree, "a", 1:2), single_value(2L)),
    probe(call_node_path(tree, "a", NULL), single_value(0L)),
    probe(call_descendants(tree, 1:3, "a"), not_integer),
    probe(call_non_descendants(tree, "a", 1:3), single_value(3L)),
    probe(call_build_tree("edge", 1:2), single_value(2L)),
    probe(call_build_tree(1:4, "root"), not_integer),
    probe(call_mrca(NULL, 5L, "a"), not_integer),
    probe(call_node_path(1L, 1:2, 4L), single_value(2L)),
    probe(call_descendants(list(), 1L, NULL), single_value(0L)),
    probe(call_non_descendants("tree", "node", -1L), not_integer)
  ), "argument order")
})

test_that("the edge matrix is converted to integers and must be a matrix", {
  as_double <- small_tree_edges
  storage.mode(as_double) <- "double"
  before <- as_double
  expect_identical(call_node_path(call_build_tree(as_double, 1L), 4L, 6L), c(4L, 2L, 1L, 3L, 6L))
  expect_identical(as_double, before)

  expect_identical(call_descendants(call_build_tree(rbind(c(TRUE, FALSE)), 1L), 1L, 5L), c(1L, 0L))
  expect_identical(call_descendants(call_build_tree(no_edges, 3L), 3L, 5L), 3L)

  not_compatible <- list(
    list(edge = matrix("1", 1, 2), type = "character"),
    list(edge = NULL, type = "NULL"),
    list(edge = data.frame(parent = 1L, child = 2L), type = "list")
  )
  for (case in not_compatible) {
    expect_routine_error(
      call_build_tree(case$edge, 1L),
      sprintf("Not compatible with requested type: [type=%s; target=integer].", case$type),
      "Rcpp::not_compatible"
    )
  }
  for (edge in list(1:4, c(1, 2), array(1L, c(1, 2, 2)))) {
    expect_routine_error(call_build_tree(edge, 1L), "Not a matrix.", "Rcpp::not_a_matrix")
  }
})

test_that("results are plain integer vectors, of length 1 for the common ancestor", {
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_identical(call_mrca(tree, 4.0, 6), 1L)
  expect_identical(call_mrca(tree, NA, NA), NA_integer_)
  expect_identical(call_descendants(tree, 4L, 3L), integer(0))
  expect_identical(call_non_descendants(tree, 1L, 6L), integer(0))
  expect_identical(call_node_path(tree, 4L, 4L), 4L)
})

test_that("calls leave the random number stream alone, whether they succeed or fail", {
  withr::local_seed(20240501)
  seed <- .Random.seed
  tree <- call_build_tree(small_tree_edges, 1L)
  call_node_path(tree, 4L, 6L)
  try(call_node_path(tree, 99L, 6L), silent = TRUE)
  try(call_non_descendants(tree, 1L, -1L), silent = TRUE)
  expect_identical(.Random.seed, seed)
})

test_that("only the five routines enter the random-number scope", {
  withr::local_preserve_seed()
  forget_seed <- function() if (exists(".Random.seed", globalenv())) rm(".Random.seed", envir = globalenv())
  seed_made_by <- function(call) {
    forget_seed()
    try(call, silent = TRUE)
    exists(".Random.seed", globalenv())
  }
  tree <- call_build_tree(small_tree_edges, 1L)
  expect_true(seed_made_by(call_mrca(tree, 4L, 6L)))
  expect_true(seed_made_by(call_node_path(tree, 99L, 6L)))
  others <- list(
    quote(call_mrca_pairs(tree, 4L, 5:6)), quote(call_nodepath_pairs(tree, 4L, 6L)),
    quote(call_descendants_of_nodes(tree, 1:2, 6L)), quote(call_common_ancestor_of_sets(tree, list(4:5))),
    quote(call_is_ancestor(tree, 1L, 4L)), quote(call_ancestors(tree, 99L)), quote(call_clade_sizes(tree, 1L, TRUE)),
    quote(call_node_distances(tree, 4L, 6L)), quote(call_children(tree, 1L)), quote(call_parents(tree, 4L))
  )
  for (call in others) expect_false(seed_made_by(eval(call)), label = deparse(call))
})

test_that("the routine table draws as many arguments as each registered routine takes", {
  withr::local_seed(20240612)
  routines <- getDLLRegisteredRoutines("dendrokit")$.Call
  pool <- list(
    handles = list(list(handle = call_build_tree(small_tree_edges, 1L), ids = 1:6, edge = small_tree_edges)),
    label_tables = list(call_build_label_table("a", NULL))
  )
  for (routine in routines) {
    row <- routine_table[[routine$name]]
    expect_false(is.null(row), label = paste(routine$name, "has a row"))
    if (!is.null(row)) expect_length(row$draw(pool)$args, routine$numParameters)
  }
})

test_that("the routines that serve the R functions refuse arguments of the wrong kind", {
  tree <- call_build_tree(small_tree_edges, 1L)
  table <- call_build_label_table(c("a", "b"), NULL)
  not_type <- function(type, target) sprintf("Not compatible with requested type: [type=%s; target=%s].", type, target)
  cases <- list(
    list(call = quote(call_match_text_ids(tree, "a")), message = "external pointer is not a label table made by dendrokit",
         class = "Rcpp::exception"),
    list(call = quote(call_match_text_ids(foreign_pointer(), "a")),
         message = "external pointer is not a label table made by dendrokit", class = "Rcpp::exception"),
    list(call = quote(call_match_text_ids(table, 1L)), message = not_type("integer", "character"),
         class = "Rcpp::not_compatible"),
    list(call = quote(call_match_text_ids(NULL, list("a"))), message = not_type("list", "character"),
         class = "Rcpp::not_compatible"),
    list(call = quote(call_build_label_table(1:2, NULL)), message = not_type("integer", "character"),
         class = "Rcpp::not_compatible"),
    list(call = quote(call_build_label_table("a", factor("b"))), message = not_type("integer", "character"),
         class = "Rcpp::not_compatible"),
    list(call = quote(call_check_whole_number_ids(1:3)), message = not_type("integer", "double"),
         class = "Rcpp::not_compatible"),
    list(call = quote(call_check_whole_number_ids("1")), message = not_type("character", "double"),
         class = "Rcpp::not_compatible"),
    list(call = quote(call_summarize_index(table)), message = "external pointer is not a tree index made by dendrokit",
         class = "Rcpp::exception")
  )
  for (case in cases) expect_routine_error(eval(case$call), case$message, case$class)
  # A label table saved and read back is cleared.
  expect_routine_error(call_match_text_ids(unserialize(serialize(table, NULL)), "a"), "external pointer is not valid")
  expect_identical(call_match_text_ids(table, c("b", "a", "7")), c(2L, 1L, 7L))
})
