# Seeded random calls of the routines with arguments of every kind R has.
# Each call must end in a value or in one of the errors the routines raise,
# and the session must survive; tools/check-valgrind.sh and
# tools/check-sanitizers.sh run this file to show memory faults on such input.

# Every call is some fifty times slower under valgrind (the variable is set by
# tools/check-valgrind.sh); a tenth of the calls still reach every routine's
# paths.
fuzz_call_count <- if (nzchar(Sys.getenv("DENDROKIT_UNDER_VALGRIND"))) 500L else 5000L

matrix_of_every_type_and_shape <- function() {
  filled <- list(
    logical = function(n) rep_len(c(TRUE, FALSE, NA), n),
    integer = function(n) rep_len(c(1L, -2L, 0L, NA, .Machine$integer.max), n),
    double = function(n) rep_len(c(1, 2.5, NaN, Inf, -Inf, 2^31, -1e300, 3), n),
    complex = function(n) rep_len(c(1 + 0i, 2i, NA, 3 + 0i), n),
    raw = function(n) as.raw(rep_len(c(1, 2, 255, 0), n)),
    character = function(n) rep_len(c("1", "a", NA), n),
    list = function(n) rep_len(list(1L, "a", NULL), n)
  )
  shapes <- list(c(0, 0), c(0, 2), c(3, 0), c(4, 1), c(3, 2), c(2, 5))
  matrices <- list()
  for (make in filled) {
    for (shape in shapes) {
      matrices[[length(matrices) + 1L]] <- matrix(make(prod(shape)), shape[1], shape[2])
    }
  }
  matrices
}

# Values no routine is written for, alongside extreme ones it must accept.
hostile_values <- c(
  list(
    NULL, list(), list(1L, 2L), list(a = 1), "1", c("a", "b"), character(0), NA_character_,
    new.env(), function(x) x, sum, quote(x), quote(f(x)), expression(1), y ~ x,
    methods::getClass("numeric"), data.frame(a = 1:2, b = 2:3),
    1i, complex(0), c(1 + 2i, 3i), as.raw(7), raw(0), as.raw(c(1, 2)),
    factor("b", levels = c("a", "b")), factor(c("x", "y")),
    array(1:8, c(2, 2, 2)), array(integer(0), c(0, 2, 1)),
    NA, NA_integer_, NA_real_, NaN, Inf, -Inf, 1e300, -1e300, .Machine$double.xmax,
    2^31, -2^31, -2^31 - 1, 2^31 - 1, 0.5, -0.5, 3.7,
    .Machine$integer.max, -.Machine$integer.max, 0L, -1L, TRUE, FALSE,
    logical(0), integer(0), numeric(0), seq_len(1e5), as.numeric(seq_len(1e5)),
    matrix(seq_len(2e5), ncol = 2), matrix(c(2^31, 1, 1e300, 2, NaN, 3), ncol = 2)
  ),
  matrix_of_every_type_and_shape()
)

# The non-descendant query allocates in proportion to its bound, so large
# bounds stay out of its calls; values that fail to convert, or convert to
# NA, a negative bound or the largest integer, cost nothing.
is_cheap_bound <- function(value) {
  if (!is.atomic(value) || length(value) != 1L || is.character(value)) return(TRUE)
  bound <- suppressWarnings(as.integer(value))
  is.na(bound) || bound <= 1000L || bound == .Machine$integer.max
}
cheap_bounds <- Filter(is_cheap_bound, hostile_values)

# Small ids make repeats, second parents and cycles likely; 0 and negative
# ids are ordinary ids.
small_ids <- -5:15

# Either a proper tree under relabelled ids, its root in the first row,
# perhaps with a repeated row or a second parent appended; or a DAG whose
# paths multiply (second parents, repeated rows, nested); or rows of random
# small ids (cycles included) in two columns or, now and then, in 0, 1 or 3.
random_edge_matrix <- function() {
  pick <- runif(1)
  if (pick < 0.2) return(random_dag_edges(sample(2:15, 1), small_ids, second_parents = 0.6, repeats = 0.3)$edge)
  if (pick < 0.6) {
    size <- sample(2:15, 1)
    labels <- sample(c(-5:0, seq_len(size)), size)
    edge <- cbind(labels[vapply(2:size, function(k) sample.int(k - 1L, 1), 1L)], labels[-1])
    if (runif(1) < 0.3) edge <- rbind(edge, edge[sample.int(nrow(edge), 1), ])
    if (runif(1) < 0.2) edge <- rbind(edge, sample(labels, 2))
    return(edge)
  }
  columns <- sample(c(2L, 2L, 2L, 2L, 2L, 1L, 0L, 3L), 1)
  rows <- sample(0:12, 1)
  weights <- c(rep(1, length(small_ids)), 0.2)
  ids <- sample(c(small_ids, NA), rows * columns, replace = TRUE, prob = weights)
  matrix(as.integer(ids), rows, columns)
}

draw <- function(values) values[[sample.int(length(values), 1)]]

# Ids the tree is known to hold, when given, half of the time: queries then
# get past their lookups.
draw_id <- function(known = integer(0)) {
  pick <- runif(1)
  if (pick < 0.5 && length(known) > 0) known[[sample.int(length(known), 1)]]
  else if (pick < 0.8) sample(small_ids, 1)
  else draw(hostile_values)
}

# Mostly handles the fuzz built, some of them replaced as it goes so their
# finalizers run during the fuzz; then saved-and-reloaded handles, external
# pointers the build did not make, and values of every other kind.
draw_tree <- function(live_handles) {
  pick <- runif(1)
  if (pick < 0.75) c(kind = "live", draw(live_handles))
  else if (pick < 0.83) list(kind = "cleared", handle = reloaded_handle())
  else if (pick < 0.88) list(kind = "foreign", handle = foreign_pointer())
  else list(kind = "other", handle = draw(hostile_values))
}

# The value, or the condition that ended the call. R's coercion warnings are
# muffled; `warning_unwinds` turns a warning into the call's outcome instead,
# so that it unwinds through the routine.
outcome_of <- function(call, warning_unwinds = FALSE) {
  if (warning_unwinds) return(tryCatch(call(), warning = identity, error = identity))
  withCallingHandlers(
    tryCatch(call(), error = identity),
    warning = function(w) invokeRestart("muffleWarning")
  )
}

routine_error_classes <- c(
  "Rcpp::not_compatible", "Rcpp::not_a_matrix", "Rcpp::exception", "std::length_error", "dendrokit::QueryError"
)
handle_refusals <- c(
  "external pointer is not valid", "external pointer is not a tree index made by dendrokit"
)

# What is wrong with one outcome, or "" when nothing is.
outcome_fault <- function(outcome, routine, tree_kind, warning_unwinds) {
  if (inherits(outcome, "warning")) {
    return(if (warning_unwinds) "" else "a warning escaped the handler")
  }
  if (inherits(outcome, "condition")) {
    if (!inherits(outcome, "C++Error") || !class(outcome)[1] %in% routine_error_classes) {
      return(paste("unexpected condition class", paste(class(outcome), collapse = "/")))
    }
    if (identical(tree_kind, "live") && conditionMessage(outcome) %in% handle_refusals) {
      return("a live handle was refused")
    }
    return("")
  }
  if (routine == "build") {
    bare_handle <- typeof(outcome) == "externalptr" && is.null(attributes(outcome))
    return(if (bare_handle) "" else "not a bare handle")
  }
  if (!is.null(attributes(outcome))) return("not a bare vector")
  expected_type <- switch(routine, is_ancestor = "logical",
                          ancestors = , path_pairs = , descendants_of_nodes = , tips_of_nodes = "list",
                          distances = c("integer", "double"), "integer")
  if (!typeof(outcome) %in% expected_type) return(paste("a vector of type", typeof(outcome)))
  if (routine == "mrca" && length(outcome) != 1L) return("common ancestor of length other than 1")
  ""
}

describe_call <- function(index, routine, args, outcome, fault) {
  shown <- vapply(args, function(arg) {
    text <- paste(deparse(arg, nlines = 3L, width.cutoff = 60L), collapse = " ")
    if (nchar(text) > 120L) paste0(substr(text, 1L, 117L), "...") else text
  }, "")
  result <- if (inherits(outcome, "condition")) conditionMessage(outcome)
    else deparse(outcome, nlines = 1L)
  sprintf("call %d: %s(%s) -> %s: %s", index, routine, paste(shown, collapse = ", "), result, fault)
}

# One random call: the routine's arguments, the call itself, what kind of
# tree it is given and whether a warning may unwind it.
draw_call <- function(routine, live_handles) {
  if (routine == "build") {
    args <- if (runif(1) < 0.8) {
      edge <- random_edge_matrix()
      list(edge, if (length(edge) > 0 && runif(1) < 0.5) edge[[1]] else draw_id(as.vector(edge)))
    } else {
      list(draw(hostile_values), draw_id())
    }
    # The build's own warning (missing matrix columns) unwinding through it;
    # integer arguments raise no coercion warning before it.
    warning_unwinds <- is.integer(args[[1]]) && is.integer(args[[2]]) && runif(1) < 0.3
    return(list(
      args = args, tree_kind = NA_character_, warning_unwinds = warning_unwinds,
      call = function() call_build_tree(args[[1]], args[[2]])
    ))
  }
  tree <- draw_tree(live_handles)
  if (routine %in% lineage_routines) return(draw_lineage_call(routine, tree))
  if (routine %in% batch_routines) return(draw_batch_call(routine, tree))
  last <- if (routine != "non_descendants") draw_id(tree$ids)
    else if (runif(1) < 0.8) sample(small_ids, 1)
    else draw(cheap_bounds)
  args <- list(tree$handle, draw_id(tree$ids), last)
  query <- switch(routine,
    mrca = call_mrca, path = call_node_path,
    descendants = call_descendants, non_descendants = call_non_descendants
  )
  list(
    args = args, tree_kind = tree$kind, warning_unwinds = FALSE,
    call = function() query(args[[1]], args[[2]], args[[3]])
  )
}

lineage_routines <- c("sets", "is_ancestor", "ancestors", "clade_sizes", "distances")
batch_routines <- c("mrca_pairs", "path_pairs", "descendants_of_nodes", "tips_of_nodes")
subtree_batch_routines <- c("descendants_of_nodes", "tips_of_nodes")

# A call of a batch routine on `tree`: id vectors of any length, or any
# value; the subtree walks' bound as the single query draws it.
draw_batch_call <- function(routine, tree) {
  args <- list(tree$handle, draw_ids(tree$ids), if (routine %in% subtree_batch_routines) draw_id(tree$ids)
                                                else draw_ids(tree$ids))
  query <- switch(routine,
    mrca_pairs = call_mrca_pairs, path_pairs = call_nodepath_pairs, descendants_of_nodes = call_descendants_of_nodes,
    tips_of_nodes = call_tips_of_nodes
  )
  list(args = args, tree_kind = tree$kind, warning_unwinds = FALSE, call = function() do.call(query, args, quote = TRUE))
}

# Id vectors for the lineage routines: a few ids, or any value at all.
draw_ids <- function(known = integer(0)) {
  if (runif(1) < 0.15) return(draw(hostile_values))
  ids <- lapply(seq_len(sample(0:4, 1, prob = c(0.1, 0.4, 0.2, 0.2, 0.1))), function(i) {
    if (runif(1) < 0.7 && length(known) > 0) known[[sample.int(length(known), 1)]] else sample(small_ids, 1)
  })
  as.integer(unlist(ids))
}

# A call of a lineage routine on `tree`; distances by length get the edge
# matrix the tree was built from and lengths for it, most of the time.
draw_lineage_call <- function(routine, tree) {
  handle <- tree$handle
  args <- switch(routine,
    sets = list(handle, if (runif(1) < 0.85) lapply(seq_len(sample(0:3, 1)), function(i) draw_ids(tree$ids))
                        else draw(hostile_values)),
    is_ancestor = list(handle, draw_ids(tree$ids), draw_ids(tree$ids)),
    ancestors = list(handle, draw_ids(tree$ids)),
    clade_sizes = list(handle, draw_ids(tree$ids), if (runif(1) < 0.8) runif(1) < 0.5 else draw(hostile_values)),
    distances = {
      edge <- if (runif(1) < 0.8 && !is.null(tree$edge)) tree$edge else draw(hostile_values)
      rows <- if (is.matrix(edge)) nrow(edge) else 1L
      lengths <- if (runif(1) < 0.3) NULL else if (runif(1) < 0.8) runif(rows) else draw(hostile_values)
      if (is.double(lengths) && length(lengths) > 0 && runif(1) < 0.2) lengths[sample.int(length(lengths), 1)] <- NA
      list(handle, draw_ids(tree$ids), draw_ids(tree$ids), edge, lengths)
    }
  )
  query <- switch(routine,
    sets = call_common_ancestor_of_sets, is_ancestor = call_is_ancestor, ancestors = call_ancestors,
    clade_sizes = call_clade_sizes, distances = call_node_distances
  )
  list(args = args, tree_kind = tree$kind, warning_unwinds = FALSE, call = function() do.call(query, args, quote = TRUE))
}

# What is wrong with the answer of a query that answered, or "".
answer_fault <- function(routine, args, answer) {
  as_id <- function(value) suppressWarnings(as.integer(value))
  if (routine == "path") {
    ends <- c(as_id(args[[2]]), as_id(args[[3]]))
    if (!identical(answer[c(1L, length(answer))], ends)) return("path does not join 'from' to 'to'")
  }
  if (routine == "non_descendants") {
    # The two subtree queries run one walk: with the same arguments, the ids
    # 1..maxId fall exactly into one answer or the other.
    walked <- suppressWarnings(call_descendants(args[[1]], args[[2]], args[[3]]))
    if (!identical(answer, setdiff(seq_len(as_id(args[[3]])), walked))) {
      return("descendants and non-descendants do not split 1..maxId")
    }
  }
  if (routine %in% c("is_ancestor", "distances", "mrca_pairs", "path_pairs")) {
    shorter <- min(length(args[[2]]), length(args[[3]]))
    pairs <- if (shorter == 0) 0L else max(length(args[[2]]), length(args[[3]]))
    if (length(answer) != pairs) return("not one answer per recycled pair")
  }
  if (routine %in% c("ancestors", "clade_sizes", subtree_batch_routines) && length(answer) != length(args[[2]])) {
    return("not one answer per node")
  }
  if (routine == "tips_of_nodes") {
    # The tips are the same walk's ids, some left out, in the same order.
    walked <- suppressWarnings(call_descendants_of_nodes(args[[1]], args[[2]], args[[3]]))
    kept_in_order <- Map(function(tips, ids) identical(tips, ids[ids %in% tips]), answer, walked)
    if (!all(unlist(kept_in_order))) return("tips are not the walk's ids in walk order")
  }
  ""
}

run_fuzz <- function(calls) {
  # Each handle with the ids of the matrix and root it was built from.
  live_handles <- list(list(handle = call_build_tree(cbind(1:5, 2:6), 1L), ids = 1:6, edge = cbind(1:5, 2:6)))
  routines <- c("build", "mrca", "path", "descendants", "non_descendants", lineage_routines, batch_routines)
  outcome_kinds <- matrix(0L, length(routines), 2L,
                          dimnames = list(routines, c("value", "condition")))
  faults <- character(0)

  for (index in seq_len(calls)) {
    routine <- sample(routines, 1, prob = c(0.25, rep(0.75 / (length(routines) - 1L), length(routines) - 1L)))
    drawn <- draw_call(routine, live_handles)
    outcome <- outcome_of(drawn$call, drawn$warning_unwinds)
    fault <- outcome_fault(outcome, routine, drawn$tree_kind, drawn$warning_unwinds)
    kind <- if (inherits(outcome, "condition")) "condition" else "value"
    outcome_kinds[routine, kind] <- outcome_kinds[routine, kind] + 1L

    if (kind == "value" && fault == "") {
      if (routine == "build") {
        slot <- if (length(live_handles) < 8L) length(live_handles) + 1L else sample.int(8L, 1)
        ids <- unique(suppressWarnings(as.integer(c(drawn$args[[1]], drawn$args[[2]]))))
        live_handles[[slot]] <- list(handle = outcome, ids = ids, edge = drawn$args[[1]])
      } else {
        fault <- answer_fault(routine, drawn$args, outcome)
      }
    }
    if (fault != "") faults <- c(faults, describe_call(index, routine, drawn$args, outcome, fault))
    if (index %% 250L == 0L) gc(full = FALSE)
  }
  list(faults = faults, outcome_kinds = outcome_kinds)
}

test_that("random calls with arguments of every kind end in a value or a routine error", {
  withr::local_seed(20240611)
  fuzz <- run_fuzz(fuzz_call_count)

  expect_identical(head(fuzz$faults, 10), character(0))
  # Every routine both answered and failed: the answers' checks ran, and
  # both ways out of every routine were taken.
  expect_true(
    all(fuzz$outcome_kinds > 0),
    label = paste(capture.output(print(fuzz$outcome_kinds)), collapse = "\n")
  )
})
