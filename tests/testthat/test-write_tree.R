test_that("read_tree() of write_tree() gives the same tree back, lengths bit for bit", {
  set.seed(170)
  for (i in seq_len(40)) {
    tree <- read_tree(text = random_newick(sample.int(40, 1)))
    again <- read_tree(text = write_tree(tree))
    expect_identical(unclass(as_phylo(again)), unclass(as_phylo(tree)))
  }
  lengths <- c(0.1, 1 / 3, pi * 1e300, 5e-324, -2^-1074, .Machine$double.xmax, 1e22, 1e23, -0, 123456789.123456789)
  tree <- tree_index(cbind(11L, 1:10), edge_length = lengths)
  expect_identical(read_tree(text = write_tree(tree))$edge_length, lengths)
  expect_identical(write_tree(read_tree(text = "(a:0.1,b:1e-05,c:100,d:-2.5):1e+22;")),
                   "(a:0.1,b:1e-05,c:100,d:-2.5):1e+22;")
})

test_that("labels are quoted where Newick needs it and read back unchanged", {
  labels <- c("plain_label", "two words", "it's", "(paren)", "a,b", "colon:semi;", "[bracket]", "tab\there", "")
  phylo <- structure(list(edge = cbind(length(labels) + 1L, seq_along(labels)), tip.label = labels,
                          Nnode = 1L, node.label = "root node"), class = "phylo")
  text <- write_tree(tree_index(phylo))
  expect_identical(text, paste0(
    "(plain_label,'two words','it''s','(paren)','a,b','colon:semi;','[bracket]','tab\there',)'root node';"
  ))
  again <- read_tree(text = text)
  expect_identical(again$tip_label, labels)
  expect_identical(again$node_label, "root node")
})

test_that("ape reads what write_tree() writes", {
  skip_if_not_installed("ape")
  set.seed(171)
  for (i in seq_len(20)) {
    phy <- random_phylo(i, 100)
    if (i %% 3 == 0) phy$root.edge <- runif(1)
    if (i %% 5 == 0) phy$edge.length[sample.int(nrow(phy$edge), 3)] <- NaN
    ours <- write_tree(tree_index(phy))
    theirs <- ape::read.tree(text = ours)
    expect_equal(unclass(theirs)[phylo_fields], unclass(as_phylo(tree_index(phy)))[phylo_fields], tolerance = 1e-15)
  }
})

test_that("`node` writes a subtree, and a list writes one line per tree", {
  tree <- read_tree(text = "((a:1,b:2)x:3,(c:4,d:5)y:6)r:7;")
  expect_identical(write_tree(tree, node = "x"), "(a:1,b:2)x;")
  expect_identical(write_tree(tree, node = 7L), "(c:4,d:5)y;")
  expect_identical(write_tree(tree, node = "r"), "((a:1,b:2)x:3,(c:4,d:5)y:6)r:7;")
  expect_identical(write_tree(tree, node = "a"), "a;")
  trees <- read_tree(text = "(a,b);((c,d),e);")
  expect_identical(write_tree(trees), c("(a,b);", "((c,d),e);"))
  path <- withr::local_tempfile()
  expect_identical(write_tree(trees, path), path)
  expect_identical(readLines(path), c("(a,b);", "((c,d),e);"))
  expect_error(write_tree(tree, node = "zz"), "names no single node", class = "dendrokit_error")
  expect_error(write_tree(tree, node = 99L), "`node` is not a node of the tree", class = "dendrokit_error")
  expect_error(write_tree(trees, node = 1L), "`node` needs one tree", class = "dendrokit_error")
})

test_that("an index from an edge list is written with its ids as labels", {
  tree <- tree_index(rbind(c(100, 20), c(100, 30), c(20, 7), c(20, 8)), edge_length = c(1, 2, 3, 4))
  expect_identical(write_tree(tree), "((7:3,8:4)20:1,30:2)100;")
  expect_identical(write_tree(tree, node = 20), "(7:3,8:4)20;")
})

test_that("labels are written as UTF-8 whatever encoding they are marked with, and read back the same", {
  marked <- function(text, encoding) {
    Encoding(text) <- encoding
    text
  }
  labels <- c(marked("caf\xe9", "latin1"), "\u00e9t\u00e9", marked("na\xc3\xafve", "bytes"), "plain")
  written <- c("caf\u00e9", "\u00e9t\u00e9", "na\u00efve", "plain")
  phylo <- structure(list(edge = cbind(5L, 1:4), tip.label = labels, Nnode = 1L,
                          node.label = marked("\xc5ngstr\xf6m", "latin1")), class = "phylo")
  tree <- tree_index(phylo)
  text <- write_tree(tree)
  expect_identical(text, paste0("(", paste(written, collapse = ","), ")\u00c5ngstr\u00f6m;"))
  expect_identical(Encoding(text), "UTF-8")
  again <- read_tree(text = text)
  expect_identical(again$tip_label, written)
  expect_identical(again$node_label, "\u00c5ngstr\u00f6m")
  path <- withr::local_tempfile()
  write_tree(tree, path)
  expect_true(validUTF8(readLines(path, encoding = "bytes")))
  expect_identical(read_tree(path)$tip_label, written)
  # A connection gets the same text.
  connection <- file(path, "w")
  write_tree(tree, connection)
  close(connection)
  expect_identical(read_tree(path)$tip_label, written)
  skip_if_not_installed("ape")
  expect_identical(ape::read.tree(text = text)$tip.label, written)
})

test_that("a label that is not UTF-8 text is refused, with its node", {
  bytes <- "caf\xe9"
  Encoding(bytes) <- "bytes"
  cases <- list(
    list(labels = c("a", bytes),
         message = "cannot write the label \"caf\\xe9\" of node 2: it is not UTF-8 text (its encoding is marked \"bytes\")"),
    # Native text, in a UTF-8 session.
    list(labels = c(rawToChar(as.raw(c(0x62, 0xff))), "a"),
         message = "cannot write the label \"b\\xff\" of node 1: it is not UTF-8 text")
  )
  if (!l10n_info()[["UTF-8"]]) cases <- cases[1]
  for (case in cases) {
    phylo <- structure(list(edge = cbind(3L, 1:2), tip.label = case$labels, Nnode = 1L), class = "phylo")
    expect_error(write_tree(tree_index(phylo)), case$message, fixed = TRUE, class = "dendrokit_error")
  }
})

test_that("a whole tree is written as the subtree of its root, whatever its rows and labels", {
  marked <- function(text, encoding) {
    Encoding(text) <- encoding
    text
  }
  with_labels <- function(tips, node_labels = NULL) {
    phylo <- structure(list(edge = rbind(c(4L, 1L), c(4L, 5L), c(5L, 2L), c(5L, 3L)), tip.label = tips,
                            Nnode = 2L, node.label = node_labels, edge.length = c(0.5, NA, NaN, 1 / 3)),
                       class = "phylo")
    tree_index(phylo)
  }
  cases <- list(
    read = read_tree(text = "((a:1,'b c':2)x:3,(c,(d:1e-300,e)):1e22)'r''s':0.5;"),
    read_latin1 = read_tree(text = "((caf\xe9:1,b)x,c);"),
    numbered_tips = tree_index(rbind(c(4, 1), c(4, 5), c(5, 2), c(5, 3)), edge_length = c(1, 2, 3, 4)),
    # Rows not in pre-order, and ids that are not ape's.
    later_rows_first = tree_index(rbind(c(5, 2), c(5, 3), c(4, 1), c(4, 5))),
    other_ids = tree_index(rbind(c(100, 20), c(100, 30), c(20, 7), c(20, 8))),
    na_labels = with_labels(c("a", NA, "c"), c("r", NA)),
    utf8_labels = with_labels(c("\u00e9t\u00e9", "b", "c"), c(marked("\xc5ngstr\xf6m", "latin1"), "y")),
    native_labels = with_labels(c(enc2native("\u00e9t\u00e9"), "b", marked("na\xc3\xafve", "bytes")))
  )
  for (name in names(cases)) {
    tree <- cases[[name]]
    expect_identical(write_tree(tree), write_tree(tree, node = tree$root), info = name)
  }
  expect_identical(write_tree(cases$numbered_tips), "(1:1,(2:3,3:4):2);")
  expect_identical(write_tree(cases$na_labels), "(a:0.5,(,c:0.3333333333333333):NA)r;")
  skip_if_not_installed("ape")
  set.seed(172)
  for (i in seq_len(10)) {
    phy <- random_phylo(i, 60)
    if (i %% 3 == 0) phy$root.edge <- 2
    if (i %% 4 == 0) phy <- ape::reorder.phylo(phy, "postorder")
    tree <- tree_index(phy)
    expect_identical(write_tree(tree), write_tree(tree, node = tree$root))
  }
})

test_that("a Latin-1 label is written as R shows it by every path, and reads back as the same label", {
  # Windows-1252 gives 0x80 a character and leaves 0x81, 0x8d, 0x8f, 0x90 and
  # 0x9d without one, which R shows as "<81>".
  cases <- data.frame(byte = c(0x80, 0x81, 0x8d, 0x8f, 0x90, 0x9d, 0xe9),
                      shown = c("\u20ac", "<81>", "<8d>", "<8f>", "<90>", "<9d>", "\u00e9"))
  for (case in seq_len(nrow(cases))) {
    path <- withr::local_tempfile()
    writeBin(c(charToRaw("((a"), as.raw(cases$byte[case]), charToRaw(",b)x,c);")), path)
    read <- read_tree(path)
    expected <- paste0("((a", cases$shown[case], ",b)x,c);")
    # The store's bytes by the native writer and through R; R's strings.
    texts <- c(stored = write_tree(read), subtree = write_tree(read, node = read$root),
               strings = write_tree(tree_index(as_phylo(read))))
    expect_identical(unname(texts), rep(expected, 3), label = cases$shown[case])
    again <- read_tree(text = texts[["stored"]])
    expect_true(all(again$tip_label == read$tip_label), label = cases$shown[case])
    expect_identical(write_tree(again), expected)
  }
})
