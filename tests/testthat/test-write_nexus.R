test_that("format = \"nexus\" writes a TRANSLATE table that read_tree() and ape::read.nexus() read back", {
  withr::local_seed(29)
  shuffled <- function(tree) {
    tree$tip.label <- sample(c("a b", "x=y", paste0("t", 3:9)))
    tree
  }
  unrooted <- ape::unroot(shuffled(ape::rtree(9)))
  labelled <- shuffled(ape::rtree(9))
  labelled$node.label <- paste0("n", seq_len(labelled$Nnode))
  phylos <- c(lapply(ape::rmtree(3, 9), shuffled), list(unrooted, labelled))
  cases <- list(
    list(trees = tree_index(structure(phylos, class = "multiPhylo")), names = rep("UNTITLED", 5)),
    list(trees = stats::setNames(tree_index(structure(phylos[1:2], class = "multiPhylo")), c("first one", "b")),
         names = c("first one", "b")),
    # One tree, written from its phylo object; a tree without lengths.
    list(trees = list(phylos[[4]]), names = "UNTITLED"),
    list(trees = list(tree_index(ape::read.tree(text = "((t5,t6),(t7,t8));"))), names = "UNTITLED")
  )
  for (case in cases) {
    path <- withr::local_tempfile(fileext = ".nex")
    expect_identical(write_tree(case$trees, path, format = "nexus"), path)
    lines <- readLines(path, encoding = "UTF-8")
    expect_identical(lines[1:3], c("#NEXUS", "", "BEGIN TAXA;"))
    indexed <- function(tree) if (inherits(tree, "phylo")) tree_index(tree) else tree
    first <- indexed(case$trees[[1]])
    taxa <- as.character(first$tip_label)
    expect_identical(lines[4], sprintf("\tDIMENSIONS NTAX = %d;", length(taxa)))
    # Tips numbered in the first tree's order, each tree written with them.
    translate <- match("\tTRANSLATE", lines)
    expect_identical(sub("^\t\t([0-9]+)\t.*$", "\\1", lines[translate + seq_along(taxa)]),
                     as.character(seq_along(taxa)))
    trees <- grep("^\tTREE \\* ", lines, value = TRUE)
    expect_true(all(!grepl("[a-z]", sub("^.*\\] ", "", trees)) | grepl("n[0-9]", trees)))
    written <- lapply(case$trees, indexed)
    back <- read_tree(path)
    if (length(written) == 1) back <- list(back)
    ape_back <- ape::read.nexus(path)
    if (inherits(ape_back, "phylo")) ape_back <- list(ape_back)
    # ape keeps the quotes of a quoted name.
    if (length(written) > 1) expect_identical(sub("^'(.*)'$", "\\1", names(ape_back)), case$names)
    if (length(written) > 1) expect_identical(names(back), case$names)
    for (position in seq_along(written)) {
      expected <- as_phylo(written[[position]])
      expect_true(ape::all.equal.phylo(as_phylo(back[[position]]), expected, use.tip.label = TRUE))
      expect_identical(as.character(back[[position]]$tip_label), if (is.null(expected$edge.length)) {
        as.character(written[[position]]$tip_label)
      } else {
        taxa
      })
      expect_true(ape::all.equal.phylo(ape_back[[position]], expected, use.tip.label = TRUE))
      expect_identical(grepl("[&U]", trees[position], fixed = TRUE), !ape::is.rooted(expected))
    }
  }
})

test_that("format = \"nexus\" quotes the labels that need it, which read_tree() reads back", {
  trees <- read_tree(text = c("(('it''s':1,'[c]':1):1,'a,b':2);", "(('[c]':1,'a,b':1):1,'it''s':2);"))
  path <- withr::local_tempfile(fileext = ".nex")
  write_tree(trees, path, format = "nexus")
  expect_identical(readLines(path)[6:8], c("\t\t'it''s'", "\t\t'[c]'", "\t\t'a,b'"))
  expect_identical(write_tree(read_tree(path)), write_tree(trees))
})

test_that("format = \"nexus\" refuses trees whose tips differ, a node, and an unknown format", {
  trees <- read_tree(text = c("((a,b),c);", "((a,b),d);"))
  cases <- list(
    list(quote(write_tree(trees, format = "nexus")),
         "the tips of tree 2 differ from those of tree 1: it lacks \"c\"; it has \"d\", which tree 1 lacks"),
    list(quote(write_tree(trees[[1]], node = 4, format = "nexus")), "`node` writes Newick text, not `format = \"nexus\"`"),
    list(quote(write_tree(trees, format = "nex")), "`format` must be one of \"newick\", \"nexus\", not \"nex\"")
  )
  for (case in cases) expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "dendrokit_error")
})
