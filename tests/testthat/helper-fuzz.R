# Random arguments for the fuzz test's calls (test-fuzz.R), drawn from a
# pool of what earlier calls made: live tree handles and label tables. The
# routine table (helper-routines.R) says which of these each routine takes.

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
# pointers the build did not make (a label table among them), and values of
# every other kind.
draw_tree <- function(pool) {
  pick <- runif(1)
  if (pick < 0.75) c(kind = "live", draw(pool$handles))
  else if (pick < 0.83) list(kind = "cleared", handle = reloaded_handle())
  else if (pick < 0.86) list(kind = "foreign", handle = foreign_pointer())
  else if (pick < 0.88) list(kind = "foreign", handle = draw(pool$label_tables))
  else list(kind = "other", handle = draw(hostile_values))
}

# Id vectors: a few ids, mostly ones the tree holds, or any value at all.
draw_ids <- function(known = integer(0)) {
  if (runif(1) < 0.15) return(draw(hostile_values))
  ids <- lapply(seq_len(sample(0:4, 1, prob = c(0.1, 0.4, 0.2, 0.2, 0.1))), function(i) {
    if (runif(1) < 0.7 && length(known) > 0) known[[sample.int(length(known), 1)]] else sample(small_ids, 1)
  })
  as.integer(unlist(ids))
}

# Label vectors: text that repeats, is empty or NA, spells numbers, or is
# not ASCII (in UTF-8 and latin1); now and then any value at all.
label_texts <- c("a", "b", "c", "", NA, "12", " 3 ", "caf\u00e9", iconv("caf\u00e9", "UTF-8", "latin1"))
# Labels as R strings, or now and then as a read tree keeps them (label
# vectors over a store), or any value.
draw_labels <- function() {
  pick <- runif(1)
  if (pick < 0.15) return(draw(hostile_values))
  if (pick < 0.3) return(stored_labels(sample(c("a", "b", "12", "caf\u00e9", "x y"), sample.int(6, 1), replace = TRUE)))
  sample(label_texts, sample(0:6, 1), replace = TRUE)
}

# A read tree's tip labels: `texts` (at least one), quoted.
stored_labels <- function(texts) {
  text <- sprintf("(%s,'');", paste0("'", texts, "'", collapse = ","))
  .Call(dendrokit:::`_dendrokit_rcpp_readTreeIndexes`, charToRaw(enc2utf8(text)), FALSE)[[1]]$tip_label
}

# A label table the fuzz built, NULL (no labels), a tree handle or a
# cleared table, or any value.
draw_label_table <- function(pool) {
  pick <- runif(1)
  if (pick < 0.6) draw(pool$label_tables)
  else if (pick < 0.7) NULL
  else if (pick < 0.8) draw(pool$handles)$handle
  else if (pick < 0.85) unserialize(serialize(draw(pool$label_tables), NULL))
  else draw(hostile_values)
}
