test_that("read_tree() gives ape's edge, labels, Nnode, root edge and lengths on hand-written texts", {
  skip_if_not_installed("ape")
  texts <- c(
    plain = "((a,b),(c,d));",
    inner_labels = "((a,b)c,(d,e)f)g;",
    lengths_some_missing = "((a:1,b:2)c:3,(d,e)f)g:4;",
    one_child_node = "((a)b,c);",
    one_child_root = "((a,b));",
    underscores = "(a_b,c__d,_e_);",
    blank_inside_label = "(a b,c);",
    empty_tips = "(,);",
    blanks_between_tokens = "( ( a : 1 ,\tb:2 ) x : 3 , c : 4 ) ;",
    comments_anywhere = "((a[x]:1,b:1)[y]:1,c[z]:2)[&R];",
    comment_inside_length = "(a:[&l=1]1,b:2);",
    exponent_and_sign = "(a:1e-3,b:-2.5E2,c:+1,d:.5,e:5.,f:1E+2):0;",
    empty_length = "(a:,b:1);",
    root_length_only = "(a,b)r:1;",
    support_values = "((a,b)95:0.1,(c,d)100:0.2)50;",
    infinite_length = "(a:inf,b:-Inf);",
    ladder = "(a,(b,(c,(d,(e,f)))));",
    multifurcations = "((a,b,c,d),(e,f,g),h,i);",
    several_trees = "(a,b)x;(c,(d,e));\n((f,g),h);",
    labels_with_symbols = "(a.b-c,d/e|f,g#h&i*1);"
  )
  for (name in names(texts)) expect_read_as_ape(texts[[name]], name)
})

test_that("read_tree() gives ape's trees on generated texts", {
  skip_if_not_installed("ape")
  set.seed(160)
  for (i in seq_len(150)) {
    expect_read_as_ape(random_newick(sample.int(40, 1)))
  }
  for (i in seq_len(30)) {
    phy <- ape::rtree(sample(2:200, 1), rooted = i %% 3 != 0)
    if (i %% 2 == 0) phy$node.label <- sprintf("%.0f", runif(phy$Nnode) * 100)
    if (i %% 5 == 0) phy$root.edge <- runif(1)
    if (i %% 7 == 0) phy <- ape::di2multi(phy, tol = 0.3)
    expect_read_as_ape(ape::write.tree(phy))
  }
})

test_that("newlines between tokens read as other blanks do", {
  set.seed(161)
  for (i in seq_len(20)) {
    text <- random_newick(sample.int(30, 1), blanks = c(" ", "\n", "\r\n", "\t"))
    expect_identical(unclass(as_phylo(read_tree(text = text)))[phylo_fields],
                     unclass(as_phylo(read_tree(text = gsub("[\r\n]", " ", text))))[phylo_fields])
  }
  expect_identical(read_tree(text = c("((a,b),", "c);"))$tip_label, c("a", "b", "c"))
})

test_that("quoted labels lose their quotes and read '' as a quote, where ape keeps the quotes", {
  tree <- read_tree(text = "('a b':1,'c''d','(e,f):g;'[x],'h'i,'')'n m';")
  expect_identical(tree$tip_label, c("a b", "c'd", "(e,f):g;", "hi", ""))
  expect_identical(tree$node_label, "n m")
  skip_if_not_installed("ape")
  text <- "(('a b':1,'c,d':2)'x y':1,'e':3);"
  theirs <- ape::read.tree(text = text)
  expect_identical(tree_labels_of(read_tree(text = text)), gsub("^'|'$", "", c(theirs$tip.label, theirs$node.label)))
})

test_that("lengths are read to the nearest double, where ape's reader and as.numeric() can be one bit off", {
  # R's own reading of these decimals (on x86-64 Linux) is one bit above.
  nearest <- as.numeric(c("0x1.111819d2391d5p-1", "0x1.0b53f118dc6fdp-6"))
  expect_identical(read_tree(text = "(a:0.533387,b:0.0163164);")$edge_length, nearest)
})

test_that("the index answers queries by label at once, and prints its labels and lengths", {
  tree <- read_tree(text = "((A:1,B:2)AB:1,C:3)root:0.5;")
  expect_identical(common_ancestor(tree, "A", "B"), 5L)
  expect_identical(node_label(tree, common_ancestor(tree, "A", "C")), "root")
  expect_identical(node_distance(tree, "A", "C", lengths = TRUE), 5)
  expect_setequal(descendants(tree, "AB"), c(5L, 1L, 2L))
  expect_identical(tree$root_edge, 0.5)
  expect_identical(format(tree), c(
    "<dendrokit tree index>", "5 nodes, 4 edges, root 4, ids 1 to 5",
    "with 3 tip labels, 2 node labels, edge lengths and a root edge"
  ))
})

test_that("comments = TRUE keeps each comment with the node it follows", {
  tree <- read_tree(text = "((a[&h=1]:1,b:1)[&h=3]:1,c:2)[&R];", comments = TRUE)
  expect_identical(attr(tree, "comments"), data.frame(node = c(1L, 5L, 4L), comment = c("&h=1", "&h=3", "&R")))
  nhx <- read_tree(text = "[&U]((a:1[&&NHX:S=x],b)[&&NHX:B=90]:2[note],c);", comments = TRUE)
  expect_identical(attr(nhx, "comments"), data.frame(
    node = c(4L, 1L, 5L, 5L), comment = c("&U", "&&NHX:S=x", "&&NHX:B=90", "note")
  ))
  expect_null(attr(read_tree(text = "((a[x],b),c);"), "comments"))
})

test_that("several trees give a list of indexes", {
  trees <- read_tree(text = "(a,b);\n((c,d),e);\n")
  expect_s3_class(trees, "dendrokit_trees")
  expect_length(trees, 2)
  expect_identical(trees[[2]]$tip_label, c("c", "d", "e"))
  expect_identical(common_ancestor(trees[[2]], "c", "d"), 5L)
})

test_that("bad text is a dendrokit_error that says what and where", {
  cases <- list(
    list("((a,b),c;", "unbalanced parentheses: ';' ends the tree with 1 '(' not closed at line 1, column 9 (byte 8)"),
    list("((a,b),c));", "unbalanced parentheses: ')' closes more than was opened at line 1, column 10"),
    list("(a:1,\nb:x1);", "the length \"x1\" is not a number at line 2, column 3 (byte 8), before \"x1);\""),
    list("(a:1.2.3,b);", "the length \"1.2.3\" is not a number at line 1, column 4"),
    list("(a,'b c);", "a label opened by a single quote is never closed at line 1, column 4"),
    list("(a,b[c);", "a comment opened by '[' is never closed by ']' at line 1, column 5"),
    list("(a,b);x", "text after the last ';' is no tree at line 1, column 7"),
    list("(a,b);(c,d)", "missing ';' at the end of the tree at line 1, column 12 (byte 11), after \"(a,b);(c,d)\", at the end"),
    list("((a,b),c)", "missing ';' at the end of the tree"),
    list("((a,b", "the text ends inside a tree, with 2 '(' not closed and no ';'"),
    list("", "empty input: the text holds no tree at line 1, column 1"),
    list(" \n [only a comment] ", "empty input"),
    list("a;", "a tree must start with '(' at line 1, column 1"),
    list("(a b:1 2,c);", "expected ',' or ')' after a node"),
    list("(a,b)c d:1:2;", "expected ';' after the root"),
    list(rawToChar(as.raw(c(0x28, 0x61, 0x01, 0x02, 0x2c, 0x62, 0x29, 0x3b))),
         "control byte 0x01: the input is no tree text (a binary file?) at line 1, column 3 (byte 2), before \"\\x01\\x02,b);\"")
  )
  for (case in cases) {
    expect_error(read_tree(text = case[[1]]), case[[2]], fixed = TRUE, class = "dendrokit_error")
  }
  expect_error(read_tree(text = 1), "`text` must be a character vector, not a double vector", class = "dendrokit_error")
  expect_error(read_tree(text = "(a,b);", comments = NA), "`comments` must be TRUE or FALSE",
               class = "dendrokit_error")
  expect_error(read_tree(file.path(tempdir(), "no-such-tree.tre")), "cannot read `file`: there is no file",
               class = "dendrokit_error")
  expect_error(read_tree(NA_character_), "`file` must be a path or a connection", class = "dendrokit_error")
})

test_that("a binary or random file is a dendrokit_error", {
  set.seed(162)
  file <- withr::local_tempfile()
  for (i in seq_len(20)) {
    writeBin(as.raw(sample(0:255, 2000, replace = TRUE)), file)
    expect_error(read_tree(file), class = "dendrokit_error")
  }
})

test_that("a ladder a million nodes deep reads and writes without recursion", {
  tips <- if (nzchar(Sys.getenv("DENDROKIT_UNDER_VALGRIND"))) 1e4L else 1e6L
  text <- ladder_newick(tips)
  tree <- read_tree(text = text)
  expect_identical(length(tree$tip_label), tips)
  expect_identical(common_ancestor(tree, "t1", "t2"), 2L * tips - 1L)
  expect_identical(node_path(tree, "t1", sprintf("t%d", tips)), c(1L, (2L * tips - 1L):(tips + 1L), tips))
  expect_identical(write_tree(tree), text)
})

test_that("files are read plain, compressed with gzip, bzip2 or xz, and from connections", {
  text <- "((a:1,b:2)x:1,c:3);\n(d,e);"
  writers <- list(plain = file, gzip = gzfile, bzip2 = bzfile, xz = xzfile)
  for (kind in names(writers)) {
    path <- withr::local_tempfile()
    connection <- writers[[kind]](path, "wb")
    writeLines(text, connection)
    close(connection)
    trees <- read_tree(path)
    expect_identical(trees[[1]]$edge_length, c(1, 1, 2, 3), label = kind)
    expect_identical(trees[[2]]$tip_label, c("d", "e"), label = kind)
  }
  connection <- textConnection("((a,b),c);")
  expect_identical(read_tree(connection)$tip_label, c("a", "b", "c"))
  close(connection)
  path <- withr::local_tempfile()
  writeLines(text, path)
  connection <- file(path)
  expect_identical(read_tree(connection)[[1]]$tip_label, c("a", "b", "c"))
  close(connection)
})

test_that("Nexus trees are read as ape::read.nexus() reads them, with and without a translate table", {
  skip_if_not_installed("ape")
  nexus_files <- list(
    translated = c(
      "#NEXUS", "[a comment]", "BEGIN TAXA;", "  DIMENSIONS NTAX=3;", "  TAXLABELS alpha beta gamma;", "END;",
      "begin trees;", "\ttranslate", "\t\t1 alpha,", "\t\t2 beta,", "\t\t3 gamma", "\t\t;",
      "\ttree one = [&R] ((1:0.5,2:0.25):1,3:2);", "\tTREE two = [&U] (1,(2,3));", "end;"
    ),
    untranslated = c(
      "#nexus", "Begin Data;", "  Dimensions ntax=2 nchar=1;", "  Format datatype=dna;",
      "  Matrix", "    'x;y' A", "    b C", "  ;", "End;",
      "Begin Trees;", "  Tree first = ((a,b),c);", "  Tree second = (a,(b,c));", "EndBlock;"
    ),
    single = c("#NEXUS", "begin trees;", "tree only = ((a:1,b:2):3,c:4);", "end;")
  )
  for (name in names(nexus_files)) {
    path <- withr::local_tempfile()
    writeLines(nexus_files[[name]], path)
    ours <- read_tree(path)
    theirs <- ape::read.nexus(path)
    if (inherits(theirs, "phylo")) {
      expect_s3_class(ours, "dendrokit_tree")
    } else {
      expect_identical(names(ours), names(theirs), label = name)
    }
    expect_same_as_ape(ours, theirs, name)
  }
})

test_that("bad Nexus text is a dendrokit_error", {
  cases <- list(
    c("#NEXUS", "begin taxa;", "dimensions ntax=2;"),
    c("#NEXUS", "begin trees;", "tree one = ((a,b),c);"),
    c("#NEXUS", "begin trees;", "tree one ((a,b),c);", "end;"),
    c("#NEXUS", "begin trees;", "translate 1 a 2 b;", "end;"),
    c("#NEXUS", "begin data;", "end;")
  )
  messages <- c("ends inside a block", "ends inside the TREES block", "expected '=' after the tree's name",
                "expected ',' or ';' after a pair of the TRANSLATE table", "has no tree in a TREES block")
  for (i in seq_along(cases)) {
    expect_error(read_tree(text = cases[[i]]), messages[[i]], class = "dendrokit_error")
  }
})
