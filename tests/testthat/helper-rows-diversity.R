# The rows of the routine table (helper-routines.R) for the diversity
# routines: distances among tips, the measures of communities and their
# null moments and draws.

# The rows of a drawn tree's edge matrix (1 for a tree without one), and
# the flags of the diversity routines' measures.
edge_row_count <- function(tree) if (is.matrix(tree$edge)) nrow(tree$edge) else 1L
draw_measure_flags <- function() runif(5) < 0.5

routine_table <- c(routine_table, list(
  # Mostly a fresh tree with lengths and some of its tips, now and then
  # anything at all in any place.
  `_dendrokit_rcpp_tipDistanceMatrix` = routine_row(
    draw = tree_call(draw_any_tree = draw_cut_tree, rest = function(ids, tree) {
      tips <- draw_tips(ids, tree)
      names <- if (is.atomic(tips)) as.character(tips)
      list(tips, or_hostile(names), or_hostile(tree$edge), or_hostile(runif(edge_row_count(tree))))
    }),
    answers = "double",
    check = function(args, answer) if (!identical(dim(answer), rep(length(args[[2]]), 2))) "not k x k" else ""
  ),
  `_dendrokit_rcpp_communityDiversity` = routine_row(
    draw = tree_call(draw_any_tree = draw_cut_tree, rest = function(ids, tree) {
      tips <- draw_tips(ids, tree)
      count <- length(tips)
      list(tips, or_hostile(c(0L, count %/% 2L, count)), or_hostile(runif(count)), or_hostile(draw_measure_flags()),
           or_hostile(tree$edge), or_hostile(runif(edge_row_count(tree))))
    }),
    answers = "list"
  ),
  `_dendrokit_rcpp_uniformNullMoments` = routine_row(
    draw = tree_call(draw_any_tree = draw_cut_tree, rest = function(ids, tree) {
      list(or_hostile(sample(0:4, sample(0:3, 1), replace = TRUE)), or_hostile(tree$edge),
           or_hostile(runif(edge_row_count(tree))))
    }),
    answers = "list"
  ),
  `_dendrokit_rcpp_uniformNullDraws` = routine_row(
    draw = tree_call(draw_any_tree = draw_cut_tree, rest = function(ids, tree) {
      sizes <- sample(0:3, sample(0:3, 1), replace = TRUE)
      list(or_hostile(c(0L, cumsum(sizes))), or_hostile(runif(sum(sizes))), or_hostile(draw_measure_flags()),
           or_hostile(sample(0:3, 1)), or_hostile(tree$edge), or_hostile(runif(edge_row_count(tree))))
    }),
    answers = "list"
  ),
  `_dendrokit_rcpp_unionDiversity` = routine_row(
    draw = tree_call(draw_any_tree = draw_cut_tree, rest = function(ids, tree) {
      tips <- draw_tips(ids, tree)
      count <- length(tips)
      list(tips, or_hostile(c(0L, count %/% 3L, count %/% 2L, count)), or_hostile(tree$edge),
           or_hostile(runif(edge_row_count(tree))))
    }),
    answers = "double",
    check = function(args, answer) {
      count <- length(args[[3]]) - 1
      if (is.integer(args[[3]]) && length(answer) != count * (count - 1) / 2) "not one value per pair" else ""
    }
  ),
  # Sites by species, now and then with a missing value (NULL) or of another
  # type.
  `_dendrokit_rcpp_presentEntries` = routine_row(
    draw = function(pool) {
      values <- sample(c(0, 0, 1, 2.5, -1, if (runif(1) < 0.2) NA), sample(0:12, 1), replace = TRUE)
      if (runif(1) < 0.3) values <- as.integer(values)
      no_tree_call(list(or_hostile(matrix(values, nrow = if (length(values) %% 2 == 0) 2L else 1L))))
    },
    answers = c("list", "NULL"),
    check = function(args, answer) {
      if (is.list(answer) && !identical(lengths(answer, use.names = FALSE), rep(sum(args[[1]] > 0), 3))) "not one entry per value above 0" else ""
    }
  )
))
