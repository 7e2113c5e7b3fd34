# A read tree keeps its labels in a store, and its `tip_label` and
# `node_label` are character vectors over it (an ALTREP class) that R code
# must not be able to tell from plain ones.

# ((A, 'b c')AB, (C, ))root: a quoted label, and an empty one.
stored_tree <- function() read_tree(text = "((A:1,'b c':2)AB:1,(C,)x)root;")
plain_tips <- c("A", "b c", "C", "")
plain_nodes <- c("root", "AB", "x")

# Whether `x` travels as a label vector: its class name is in what
# serialize() writes.
saved_as_label_vector <- function(x) length(grepRaw("dendrokit_labels", serialize(x, NULL), fixed = TRUE)) > 0

test_that("label vectors answer every operation as the plain vectors of the same strings", {
  tree <- stored_tree()
  expect_identical(tree$tip_label, plain_tips)
  expect_identical(tree$node_label, plain_nodes)
  operations <- list(
    length = length, typeof = typeof, element = function(x) x[[3]], slice = function(x) x[2:3],
    negative = function(x) x[-1], logical = function(x) x[c(TRUE, FALSE)], beyond = function(x) x[c(1, 9)],
    combined = function(x) c(x, "z"), both = function(x) c(x, tree$node_label), pasted = function(x) paste0(x, "!"),
    compared = function(x) x == "C", matched = function(x) match(c("C", "q", ""), x), within = function(x) "b c" %in% x,
    characters = nchar, sorted = sort, distinct = unique, upper = toupper, missing = is.na, any_missing = anyNA,
    reversed = rev, listed = as.list, factor = as.factor, formatted = format, table = function(x) c(table(x)),
    printed = function(x) capture.output(print(x)), structure = function(x) capture.output(str(x)),
    named = function(x) stats::setNames(x, seq_along(x)), data_frame = function(x) data.frame(label = x)
  )
  for (name in names(operations)) {
    expect_identical(operations[[name]](tree$tip_label), operations[[name]](plain_tips), label = name)
  }
})

# Whether a label vector keeps its strings, as .Internal(inspect()) shows it;
# and whether it still reads its store, as write_tree() and lookups do.
keeps_strings <- function(x) any(grepl("their strings kept", capture.output(.Internal(inspect(x))), fixed = TRUE))
reads_store <- function(x) .Call(dendrokit:::`_dendrokit_rcpp_hasStoredLabels`, x)

# A read tree of 64 tips, t1 to t64, whose tip labels keep their strings
# once R has read as many as 8 of them one at a time.
many_tips <- function() read_tree(text = paste0("(", paste0("t", 1:64, collapse = ","), ")r;"))

test_that("label vectors keep their strings once R has used them all, and make none for reads and lookups", {
  cases <- list(
    list(name = "read", use = function(tree) NULL, kept = FALSE),
    list(name = "lookups by label", use = function(tree) common_ancestor(tree, c("t1", "t9"), c("t64", "t2")),
         kept = FALSE),
    list(name = "written", use = function(tree) write_tree(tree), kept = FALSE),
    list(name = "as a phylo", use = function(tree) as_phylo(tree), kept = FALSE),
    list(name = "a few elements", use = function(tree) c(tree$tip_label[2:5], tree$tip_label[[9]]), kept = FALSE),
    list(name = "compared", use = function(tree) tree$tip_label == "t3", kept = TRUE),
    list(name = "matched", use = function(tree) match("t3", tree$tip_label), kept = TRUE),
    list(name = "combined", use = function(tree) c(tree$tip_label, "z"), kept = TRUE),
    list(name = "missing", use = function(tree) is.na(tree$tip_label), kept = TRUE),
    list(name = "identical", use = function(tree) identical(tree$tip_label, paste0("t", 1:64)), kept = TRUE),
    list(name = "each in a loop", use = function(tree) for (i in 1:64) tree$tip_label[[i]], kept = TRUE),
    list(name = "data pointer", use = function(tree) sort(tree$tip_label), kept = TRUE),
    list(name = "copied", use = function(tree) {
      copy <- tree$tip_label
      copy[1] <- "Q"
    }, kept = TRUE)
  )
  for (case in cases) {
    tree <- many_tips()
    case$use(tree)
    labels <- tree$tip_label
    expect_identical(keeps_strings(labels), case$kept, label = case$name)
    # Kept or not, the store stays: native lookups, write_tree() and saved
    # labels read it, and the labels are as they were.
    expect_true(reads_store(labels), label = case$name)
    expect_true(saved_as_label_vector(labels), label = case$name)
    restored <- unserialize(serialize(labels, NULL))
    expect_false(keeps_strings(restored), label = case$name)
    expect_identical(restored, paste0("t", 1:64), label = case$name)
    expect_identical(labels, paste0("t", 1:64), label = case$name)
    expect_identical(common_ancestor(tree, "t1", "t64"), 65L, label = case$name)
  }
})

test_that("label vectors give the plain vector's answers before their strings are kept and after", {
  labels <- c(sprintf("t%02d", 1:40), "b c", "", "t01")
  text <- paste0("(", paste0("'", labels, "'", collapse = ","), ")r;")
  operations <- list(
    compared = function(x) x == "t07", matched = function(x) match(c("t40", "q", "", "t01"), x),
    distinct = unique, duplicated = duplicated, sorted = sort, pasted = function(x) paste0(x, "!"),
    combined = function(x) c(x, x), subset = function(x) x[c(43, 1, 50, NA)],
    difference = function(x) setdiff(x, "b c"),
    prefixed = function(x) startsWith(x, "t1"), missing = is.na, copied_and_changed = function(x) `[<-`(x, 2, "Q")
  )
  for (name in names(operations)) {
    x <- read_tree(text = text)$tip_label
    expected <- operations[[name]](labels)
    expect_identical(operations[[name]](x), expected, label = paste(name, "first call"))
    expect_identical(operations[[name]](x), expected, label = paste(name, "second call"))
    expect_identical(x, labels, label = name)
  }
})

test_that("changing a copy of a label vector leaves the index's labels as they were", {
  tree <- stored_tree()
  copy <- tree$tip_label
  copy[1] <- "Q"
  expect_identical(copy, c("Q", plain_tips[-1]))
  names(copy) <- letters[1:4]
  expect_identical(names(copy), letters[1:4])
  expect_identical(tree$tip_label, plain_tips)
  expect_identical(common_ancestor(tree, "A", "b c"), 6L)
  expect_true(saved_as_label_vector(tree$tip_label))
})

test_that("labels changed in the index itself are the labels from then on", {
  tree <- stored_tree()
  tree$tip_label[2] <- "B"
  expect_identical(tree$tip_label, c("A", "B", "C", ""))
  expect_identical(common_ancestor(tree, "A", "B"), 6L)
  expect_identical(node_label(tree, 1:2), c("A", "B"))
  expect_identical(write_tree(tree), "((A:1,B:2)AB:1,(C,)x)root;")
  expect_identical(unserialize(serialize(tree, NULL))$tip_label, c("A", "B", "C", ""))
})

test_that("saved and sent label vectors come back whole, as label vectors where R can tell", {
  tree <- stored_tree()
  expect_true(saved_as_label_vector(tree$tip_label))
  for (version in 2:3) {
    restored <- unserialize(serialize(tree, NULL, version = version))
    expect_identical(restored$tip_label, plain_tips)
    expect_identical(restored$node_label, plain_nodes)
    expect_identical(common_ancestor(restored, c("A", "C"), c("b c", "x")), c(6L, 7L))
  }
  # Format version 2 knows no ALTREP: the strings themselves are written.
  expect_false(length(grepRaw("dendrokit_labels", serialize(tree$tip_label, NULL, version = 2), fixed = TRUE)) > 0)
  file <- withr::local_tempfile(fileext = ".rds")
  saveRDS(tree, file)
  restored <- readRDS(file)
  expect_true(saved_as_label_vector(restored$tip_label))
  expect_identical(node_path(restored, "b c", "x"), c(2L, 6L, 5L, 7L))
  expect_identical(write_tree(restored), write_tree(tree))
})

test_that("a saved index takes at most about twice its Newick text, on labels shaped as the Open Tree's", {
  withr::local_seed(23)
  tips <- 3000L
  labels <- sprintf("%s_%s_ott%d", replicate(tips, paste(sample(letters, 8, TRUE), collapse = "")),
                    replicate(tips, paste(sample(letters, 9, TRUE), collapse = "")), sample.int(7e6, tips))
  # ((l1,l2)mrcal2,l3)mrcal3...
  text <- paste0(strrep("(", tips - 1L), labels[1], paste0(",", labels[-1], ")mrca", labels[-1], collapse = ""), ";")
  tree <- read_tree(text = text)
  common_ancestor(tree, labels[1], labels[2])
  expect_lte(length(serialize(tree, NULL)), 2 * nchar(text))
})

test_that("saved labels that are damaged are refused", {
  # The last label's NUL ends the saved bytes.
  stream <- serialize(read_tree(text = "(b,qqzzqq);")$tip_label, NULL)
  at <- grepRaw("qqzzqq", stream, fixed = TRUE)
  expect_identical(stream[at + 6L], as.raw(0))
  stream[at + 6L] <- charToRaw("x")
  expect_error(unserialize(stream), "the saved labels are damaged: they do not end with a NUL byte", fixed = TRUE,
               class = "dendrokit_error")
})

test_that("as_phylo() gives ordinary character vectors, all of whose strings are made", {
  tree <- stored_tree()
  phylo <- as_phylo(tree)
  expect_identical(phylo$tip.label, plain_tips)
  expect_identical(phylo$node.label, plain_nodes)
  expect_false(saved_as_label_vector(phylo$tip.label))
  expect_false(saved_as_label_vector(phylo$node.label))
})

test_that("a socket worker that has not loaded dendrokit gets a read tree whole and answers by label", {
  skip_on_cran()
  cluster <- tryCatch(parallel::makePSOCKcluster(1), error = function(e) NULL)
  if (is.null(cluster)) skip("parallel could not start a socket worker")
  on.exit(parallel::stopCluster(cluster), add = TRUE)
  unloaded <- parallel::clusterEvalQ(cluster, nzchar(system.file(package = "dendrokit")) &&
                                       !isNamespaceLoaded("dendrokit"))[[1]]
  if (!unloaded) skip("the worker cannot find dendrokit, or has loaded it already")
  tree <- stored_tree()
  # In use here before it is sent: its handle and label lookup are native.
  here <- common_ancestor(tree, "A", "b c")
  answers <- function(tree) {
    list(tips = tree$tip_label, nodes = tree$node_label, ancestor = dendrokit::common_ancestor(tree, "A", "b c"),
         path = dendrokit::node_path(tree, "C", "AB"))
  }
  environment(answers) <- globalenv()
  expect_identical(parallel::clusterCall(cluster, answers, tree)[[1]],
                   list(tips = plain_tips, nodes = plain_nodes, ancestor = here, path = c(3L, 7L, 5L, 6L)))
})
