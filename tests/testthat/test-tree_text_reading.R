test_that("the reading routine follows the five in the table, with its argument count", {
  routines <- getDLLRegisteredRoutines("dendrokit")$.Call
  names <- vapply(routines, `[[`, "", "name")
  expect_gt(match("_dendrokit_rcpp_readTreeIndexes", names), 5L)
  expect_identical(routines[["_dendrokit_rcpp_readTreeIndexes"]]$numParameters, 2L)
})

test_that("the reading routine checks its arguments, the last first, and refuses with a Refusal of its kind", {
  read <- dendrokit:::`_dendrokit_rcpp_readTreeIndexes`
  cases <- list(
    list(quote(.Call(read, 1, NA)), "`comments` must be TRUE or FALSE"),
    list(quote(.Call(read, c("a.tre", "b.tre"), FALSE)), "the text must be a raw vector or the path of a file, not a character"),
    list(quote(.Call(read, file.path(tempdir(), "no such file.tre"), FALSE)), "no such file.tre\": ",
         "file_unreadable")
  )
  for (case in cases) {
    error <- expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "dendrokit::Refusal")
    expect_identical(error$kind, if (length(case) > 2) case[[3]] else "routine_argument")
  }
})
