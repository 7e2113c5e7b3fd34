test_that("the writing routines follow the five in the table, with their argument counts", {
  routines <- getDLLRegisteredRoutines("dendrokit")$.Call
  text_routines <- c("_dendrokit_rcpp_orderRowsInPreorder" = 2L, "_dendrokit_rcpp_writeNewick" = 6L)
  names <- vapply(routines, `[[`, "", "name")
  expect_true(all(match(names(text_routines), names) > 5))
  expect_identical(vapply(routines[names(text_routines)], `[[`, 0L, "numParameters"), text_routines)
})

test_that("each writing routine checks its arguments, the last first, and refuses with a Refusal of its kind", {
  order <- dendrokit:::`_dendrokit_rcpp_orderRowsInPreorder`
  write <- dendrokit:::`_dendrokit_rcpp_writeNewick`
  edge <- rbind(c(3L, 1L), c(3L, 2L))
  cases <- list(
    list(quote(.Call(order, 1, 1)), "`root` must be one integer id"),
    list(quote(.Call(order, c(3L, 1L), 3L)), "`edge` must be an integer matrix of (parent, child) columns"),
    list(quote(.Call(write, 1, 1, 1, 1, 1, "x")), "`root_length` must be NULL or one number"),
    list(quote(.Call(write, edge, 3L, c("a", "b"), NULL, 1, NULL)), "one number per edge row"),
    list(quote(.Call(write, edge, 3L, c("a", "b"), 1L, NULL, NULL)), "`node_labels` must be NULL or text"),
    list(quote(.Call(write, edge, 3L, 1L, NULL, NULL, NULL)), "`tip_labels` must be text"),
    list(quote(.Call(write, edge, 3, c("a", "b"), NULL, NULL, NULL)), "`start` must be one integer id"),
    list(quote(.Call(write, rbind(c(1L, 2L), c(2L, 1L)), 1L, "a", NULL, NULL, NULL)),
         "the edge rows form no tree below the root: the root 1 is the child of edge row 2", "root_is_child"),
    list(quote(.Call(write, rbind(c(3L, 1L), c(3L, 2L), c(1L, 2L)), 3L, "a", NULL, NULL, NULL)),
         "node 2 is the child of more than one edge row (rows 2, 3)", "child_of_several_rows"),
    list(quote(.Call(order, rbind(c(1L, 2L), c(2L, 1L)), 1L)),
         "the edge rows form no tree below the root: the root 1 is the child of edge row 2", "root_is_child")
  )
  for (case in cases) {
    error <- expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "dendrokit::Refusal")
    expect_identical(error$kind, if (length(case) > 2) case[[3]] else "routine_argument")
  }
  expect_identical(rawToChar(.Call(write, edge, 3L, c("a", "b"), NULL, c(0.5, NaN), 2)), "(a:0.5,b):2;")
  expect_identical(.Call(order, rbind(c(5L, 2L), c(9L, 1L), c(5L, 9L)), 5L), c(1L, 3L, 2L))
})
