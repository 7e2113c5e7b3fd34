# The conversion that every id argument goes through, seen from a query
# that hands its ids straight back: node_label() of an unlabelled tree
# would hide them, so a small wrapper calls node_ids() as the queries do.
tree <- tree_index(rbind(c(1L, 2L), c(1L, 3L)))
ids_of <- function(x) dendrokit:::node_ids(tree, x)

test_that("integers pass as they are; doubles, logicals, text and factors convert", {
  accepted <- list(
    list(value = c(4L, NA, -7L, 0L), ids = c(4L, NA, -7L, 0L)),
    list(value = c(4, NA, -7, 0, 2147483647, -2147483647), ids = c(4L, NA, -7L, 0L, 2147483647L, -2147483647L)),
    list(value = c(TRUE, FALSE, NA), ids = c(1L, 0L, NA)),
    list(value = c("4", " 12 ", "-3", "1e3", NA), ids = c(4L, 12L, -3L, 1000L, NA)),
    list(value = factor(c("10", "2", NA, "10")), ids = c(10L, 2L, NA, 10L)),
    list(value = factor("1", levels = c("9", "1")), ids = 1L),
    list(value = NULL, ids = integer()),
    list(value = numeric(), ids = integer())
  )
  for (case in accepted) {
    expect_identical(ids_of(case$value), case$ids, label = deparse(case$value))
  }
  # A matrix keeps its shape, so that edge matrices convert in one go.
  expect_identical(ids_of(matrix(c(1, 2, 3, 4), 2)), matrix(1:4, 2))
  expect_identical(ids_of(matrix(c("1", "2"), 1)), matrix(1:2, 1))
})

test_that("integer ids are neither copied nor changed", {
  skip_if_not(capabilities("profmem"))
  ids <- c(5L, 1L, NA)
  tracemem(ids)
  on.exit(untracemem(ids))
  expect_silent(converted <- ids_of(ids))
  expect_identical(converted, ids)
})

test_that("anything but whole numbers in range, labels or number text is an error naming the argument and value", {
  range_message <- function(position, value) {
    sprintf("`x` must hold whole numbers within R's integer range (+/-2147483647); element %d is %s", position, value)
  }
  type_message <- function(type, first) {
    sprintf("`x` must hold node ids (whole numbers or labels), not %s%s", type,
            if (is.null(first)) "" else paste0("; its first element is ", first))
  }
  refused <- list(
    list(value = c(1, 2.5, 3.5), message = range_message(2, "2.5")),
    list(value = c(1, 2147483648), message = range_message(2, "2147483648")),
    list(value = -2147483648, message = range_message(1, "-2147483648")),
    list(value = c(NA, Inf), message = range_message(2, "Inf")),
    list(value = -Inf, message = range_message(1, "-Inf")),
    list(value = c(1, NaN), message = range_message(2, "NaN")),
    # A fraction far below 1; valgrind's arithmetic prints 1e-300 otherwise.
    list(value = 1e-9, message = range_message(1, "1e-09")),
    list(value = complex(real = 4), message = type_message("a complex vector", "4+0i")),
    list(value = complex(), message = type_message("a complex vector", NULL)),
    list(value = as.raw(c(1, 2)), message = type_message("a raw vector", "01")),
    list(value = list(4L), message = type_message("a list", "4")),
    list(value = data.frame(id = 1), message = type_message("a data frame", "1")),
    list(value = sum, message = type_message("an object of type builtin", NULL)),
    list(value = c("1", "2.5", "x", ""), message = "`x` holds text that spells no whole number: \"2.5\", \"x\", \"\""),
    list(value = c(letters[1:7], "8"),
         message = "`x` holds text that spells no whole number: \"a\", \"b\", \"c\", \"d\", \"e\", and 2 more"),
    list(value = factor(c("2", "three")), message = "`x` holds text that spells no whole number: \"three\"")
  )
  convert <- function(x) dendrokit:::node_ids(tree, x)
  for (case in refused) {
    error <- expect_error(convert(case$value), case$message, fixed = TRUE, class = "dendrokit_error")
    expect_identical(conditionCall(error), quote(convert(case$value)))
  }
})

test_that("an unused level of a factor is never looked at", {
  expect_identical(ids_of(factor("3", levels = c("3", "not an id"))), 3L)
})
