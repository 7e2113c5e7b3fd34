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
    list("(a,b);x,y", "text after the last ';' is no tree at line 1, column 7"),
    list("a,b;", "expected ';' after the root at line 1, column 2"),
    list(")", "unbalanced parentheses: ')' closes more than was opened at line 1, column 1"),
    list("(a b:1 2,c);", "expected ',' or ')' after a node"),
    list("(a,b)c d:1:2;", "expected ';' after the root"),
    list(rawToChar(as.raw(c(0x28, 0x61, 0x01, 0x02, 0x2c, 0x62, 0x29, 0x3b))),
         "control byte 0x01: the input is no tree text (a binary file?) at line 1, column 3 (byte 2), before \"\\x01\\x02,b);\"")
  )
  for (case in cases) {
    error <- expect_error(read_tree(text = case[[1]]), case[[2]], fixed = TRUE, class = "dendrokit_error")
    expect_identical(conditionCall(error), quote(read_tree(text = case[[1]])))
  }
  expect_error(read_tree(text = 1), "`text` must be a character vector, not a double vector", class = "dendrokit_error")
  expect_error(read_tree(text = "(a,b);", comments = NA), "`comments` must be TRUE or FALSE",
               class = "dendrokit_error")
  missing <- file.path(tempdir(), "no-such-tree.tre")
  paths <- list(list(path = missing, message = sprintf("there is no file \"%s\"", missing)),
                list(path = tempdir(), message = sprintf("\"%s\" is a directory, not a file", tempdir())))
  for (case in paths) {
    expect_error(read_tree(case$path), paste("cannot read `file`:", case$message), fixed = TRUE,
                 class = "dendrokit_error")
  }
  expect_error(read_tree(NA_character_), "`file` must be a path or a connection", class = "dendrokit_error")
})

test_that("a ladder a million nodes deep reads and writes without recursion", {
  tips <- case_count(1e6L, 1e4L)
  text <- ladder_newick(tips)
  tree <- read_tree(text = text)
  expect_identical(length(tree$tip_label), tips)
  expect_identical(common_ancestor(tree, "t1", "t2"), 2L * tips - 1L)
  expect_identical(node_path(tree, "t1", sprintf("t%d", tips)), c(1L, (2L * tips - 1L):(tips + 1L), tips))
  expect_identical(write_tree(tree), text)
})

test_that("quoted labels of every length survive in texts of several trees, Newick and Nexus", {
  # Lengths around the small-string buffer of std::string (0 to 80 bytes) and
  # one far beyond it: each label is made in a buffer of its own, and the
  # trees that hold them are copied as the list of trees grows.
  sizes <- c(0:80, 1e5)
  labels <- vapply(sizes, function(size) substr(strrep("a b'c,d", ceiling(size / 7) + 1), 1, size), "")
  quoted <- paste0("'", gsub("'", "''", labels), "'")
  newick <- sprintf("((%s,b),%s);", quoted, rev(quoted))
  # A TREES block per tree, its first tip translated.
  nexus <- c("#NEXUS", sprintf("begin trees; translate 1 %s, 2 b; tree t%d = ((1,2),%s); end;", quoted,
                               seq_along(quoted), rev(quoted)))
  for (text in list(newick = newick, nexus = nexus)) {
    trees <- read_tree(text = text)
    expect_length(trees, length(sizes))
    expect_true(identical(lapply(unname(trees), function(tree) tree$tip_label),
                          Map(function(first, last) c(first, "b", last), labels, rev(labels), USE.NAMES = FALSE)))
  }
})

test_that("comments nest, in Nexus and in Newick, and every comment is kept with comments = TRUE", {
  nested <- c("#NEXUS", "begin trees;", "[a [nested] comment]", "tree first = ((a,b),c);",
              "tree second = ((a,c),b);", "end;")
  expect_identical(names(read_tree(text = nested)), c("first", "second"))
  if (requireNamespace("ape", quietly = TRUE)) {
    expect_same_as_ape(read_tree(local_text_file(nested)), ape::read.nexus(local_text_file(nested)), "nested")
  }
  cases <- list(
    list(text = "((a[x[y]z],b),c);", comments = data.frame(node = 1L, comment = "x[y]z")),
    list(text = "[[&R] [x]]((a,b)[&&NHX:[[x]]],c);",
         comments = data.frame(node = c(4L, 5L), comment = c("[&R] [x]", "&&NHX:[[x]]"))),
    list(text = c("#NEXUS", "begin trees;", "tree STATE_0 [&lnP=-123.4,posterior=-130.2] = [&R] ((a,b),c);", "end;"),
         comments = data.frame(node = c(4L, 4L), comment = c("&lnP=-123.4,posterior=-130.2", "&R"))),
    list(text = c("#NEXUS", "begin trees; [not of a tree]", "tree [&a] * 'one' [&b] = [&c] (x[&d],y);", "end;"),
         comments = data.frame(node = c(3L, 3L, 3L, 1L), comment = c("&a", "&b", "&c", "&d")))
  )
  for (case in cases) {
    tree <- read_tree(text = case$text, comments = TRUE)
    expect_identical(attr(tree, "comments"), case$comments, label = case$text[[length(case$text) %/% 2 + 1]])
    expect_identical(tree$tip_label, read_tree(text = case$text)$tip_label)
  }
  error <- expect_error(read_tree(text = "((a[x[y z,b),c);"), paste(
    "a comment opened by '[' is never closed by ']' (comments nest: 1 '[' inside it are not closed either)",
    "at line 1, column 4 (byte 3)"
  ), fixed = TRUE, class = "dendrokit_error")
  expect_identical(error$kind, "comment_not_closed")
})

test_that("lengths read as R's as.numeric() reads them: NA as R's NA, hexadecimal, and ape's texts", {
  cases <- list(
    list(text = "(a:NA,b:1);", lengths = c(NA, 1)),
    list(text = "(a:0x1p3,b:-0X1.8P1,c:+0x10,d:0x1p-1074,e:0x1p1024);", lengths = c(8, -3, 16, 2^-1074, Inf)),
    list(text = "(a:1e3,b:-inf,c:NaN,d:,e);", lengths = c(1000, -Inf, NaN, NaN, NaN)),
    list(text = "(a:NA,b:NA):NA;", lengths = c(NA_real_, NA_real_), root_edge = NA_real_),
    list(text = "(a:1,b:1):;", lengths = c(1, 1), root_edge = NULL)
  )
  for (case in cases) {
    tree <- read_tree(text = case$text)
    expect_identical(tree$edge_length, case$lengths, label = case$text)
    expect_identical(tree$root_edge, case$root_edge, label = case$text)
    # R's NA is written NA, and read back as such; NaN is written as no length.
    expect_identical(read_tree(text = write_tree(tree))$edge_length, case$lengths, label = case$text)
  }
  expect_identical(write_tree(read_tree(text = "(a:NA,b:1):NA;")), "(a:NA,b:1):NA;")
  for (length in c("0x", "0x.8", "0xg", "0x1p", "NAN1", "na", "+-1", "1e", "0x1p3.5")) {
    error <- expect_error(read_tree(text = sprintf("(a:%s,b);", length)),
                          sprintf("the length \"%s\" is not a number at line 1, column 4", length), fixed = TRUE,
                          class = "dendrokit_error")
    expect_identical(error$kind, "length_not_a_number")
  }
  skip_if_not_installed("ape")
  for (text in c("(a:NA,b:1);", "(a:0x1p3,b:-0X1.8P1);", "((a:NA,b:2):NA,c:NaN);")) expect_read_as_ape(text)
})

test_that("a byte-order mark is skipped, in Newick and in Nexus, and positions count characters and lines", {
  bom <- "\ufeff"
  expect_identical(read_tree(text = paste0(bom, "((a,b),c);"))$tip_label, c("a", "b", "c"))
  nexus <- read_tree(text = c(paste0(bom, "#NEXUS"), "begin trees;", "tree x = ((a,b),c);", "end;"))
  expect_identical(nexus$tip_label, c("a", "b", "c"))
  cases <- list(
    list(text = paste0(bom, "(a,b:x);"), at = "line 1, column 6 (byte 8)"),
    list(text = "(\u00e9\u00e9:x,b);", at = "line 1, column 5 (byte 6)"),
    list(text = "(a,\rb:x);", at = "line 2, column 3 (byte 6)"),
    list(text = "(a,\r\nb:x);", at = "line 2, column 3 (byte 7)"),
    list(text = "(a,\n\rb:x);", at = "line 3, column 3 (byte 7)"),
    list(text = "(\u4e00\u4e01,\r\n\u00e9:x);", at = "line 2, column 3 (byte 13)")
  )
  for (case in cases) {
    error <- expect_error(read_tree(text = case$text), paste("is not a number at", case$at), fixed = TRUE,
                          class = "dendrokit_error")
    position <- as.numeric(regmatches(case$at, gregexpr("[0-9]+", case$at))[[1]])
    expect_identical(error$position, c(line = position[1], column = position[2], byte = position[3]))
  }
})

test_that("a NUL byte in a comment or a quoted label is refused with its place, whether comments are kept or not", {
  cases <- list(
    list(bytes = c(charToRaw("((a[x"), as.raw(0), charToRaw("y],b),c);")), kind = "nul_in_comment",
         message = "a NUL byte inside a comment: the input is no tree text at line 1, column 6 (byte 5)"),
    list(bytes = c(charToRaw("((a[[x]"), as.raw(0), charToRaw("],b),c);")), kind = "nul_in_comment",
         message = "a NUL byte inside a comment: the input is no tree text at line 1, column 8 (byte 7)"),
    list(bytes = c(charToRaw("(('a"), as.raw(0), charToRaw("',b),c);")), kind = "nul_in_quoted_label",
         message = "a NUL byte inside a quoted label: the input is no tree text at line 1, column 5 (byte 4)")
  )
  for (case in cases) {
    path <- local_text_file(case$bytes)
    for (comments in c(FALSE, TRUE)) {
      error <- expect_error(read_tree(path, comments = comments), case$message, fixed = TRUE,
                            class = "dendrokit_error")
      expect_identical(error$kind, case$kind)
    }
  }
})

test_that("reservations follow the tree's grammar, not what its comments and quotes hold", {
  skip_on_cran()
  skip_on_os(c("windows", "mac", "solaris"))
  # Address space capped by ulimit, where a sanitizer's or valgrind's own
  # reservations would not fit.
  skip_if(nzchar(Sys.getenv("LD_PRELOAD")) || nzchar(Sys.getenv("DENDROKIT_UNDER_VALGRIND")))
  # 2^27 commas in a comment and in a quoted label of a tree of three tips:
  # a reservation per comma would ask for gigabytes.
  script <- withr::local_tempfile(fileext = ".R")
  writeLines(c(
    "library(dendrokit)",
    "commas <- strrep(',', 2^27)",
    "tree <- read_tree(text = paste0(\"((a[\", commas, \"],'\", commas, \"'),c);\"))",
    "rm(commas)",
    "cat(length(tree$tip_label), nchar(tree$tip_label[[2]]), '\\n')"
  ), script)
  rscript <- shQuote(file.path(R.home("bin"), "Rscript"))
  output <- suppressWarnings(system2("bash", c("-c", shQuote(paste("ulimit -v 1500000 &&", rscript, shQuote(script)))),
                                     stdout = TRUE, stderr = TRUE))
  expect_identical(output[length(output)], "3 134217728 ")
})

test_that("a tree of one node reads, so that every text write_tree() writes reads back", {
  cases <- list(
    list(text = "a;", label = "a", root_edge = NULL),
    list(text = "'a b':2.5;", label = "a b", root_edge = 2.5),
    list(text = ";", label = NULL, root_edge = NULL),
    list(text = "[&R] x [note];", label = "x", root_edge = NULL),
    # Labels that, unquoted at the start of a text, would read as Nexus or
    # as a byte-order mark (found by the fuzz target).
    list(text = "'#NEXUS';", label = "#NEXUS", root_edge = NULL),
    list(text = "'\ufeffx';", label = "\ufeffx", root_edge = NULL)
  )
  for (case in cases) {
    tree <- read_tree(text = case$text)
    expect_identical(list(tree$edge, tree$root, as.character(tree$tip_label), tree$node_label, tree$root_edge),
                     list(matrix(integer(0), ncol = 2), 1L, if (is.null(case$label)) "" else case$label, NULL,
                          case$root_edge),
                     label = case$text)
    expect_identical(node_label(tree, 1L), if (is.null(case$label)) NA_character_ else case$label)
    again <- read_tree(text = write_tree(tree))
    expect_identical(list(again$tip_label, again$root_edge), list(tree$tip_label, tree$root_edge))
  }
  # A tip written alone, and a tree of the root alone, read back as one tip.
  tree <- read_tree(text = "((a:1,b:2)x:3,c:4);")
  expect_identical(read_tree(text = write_tree(tree, node = "a"))$tip_label, "a")
  lone <- tree_index(matrix(integer(0), ncol = 2), root = 1)
  expect_identical(write_tree(lone), "1;")
  expect_identical(read_tree(text = write_tree(lone))$node_count, 1)
  trees <- read_tree(text = "(a,b);c;(d,e);")
  expect_identical(lapply(trees, function(tree) c(tree$tip_label, tree$node_label)), list(c("a", "b"), "c", c("d", "e")))
  expect_identical(write_tree(trees), c("(a,b);", "c;", "(d,e);"))
})

test_that("labels are read as UTF-8 where their bytes are, and as Latin-1 where not", {
  utf8 <- read_tree(text = "('caf\u00e9',\u4e00,plain);")
  expect_identical(utf8$tip_label, c("caf\u00e9", "\u4e00", "plain"))
  expect_identical(Encoding(utf8$tip_label), c("UTF-8", "UTF-8", "unknown"))
  # An older file in Latin-1: 0xe9 is no UTF-8 alone.
  latin1 <- read_tree(local_text_file(c(charToRaw("(caf"), as.raw(0xe9), charToRaw(",b)M"), as.raw(0xfc),
                                        charToRaw("ller;"))), comments = TRUE)
  expect_identical(latin1$tip_label, c("caf\u00e9", "b"))
  expect_identical(latin1$node_label, "M\u00fcller")
  expect_identical(Encoding(latin1$tip_label[1]), "latin1")
  # Found by its text in any encoding, and written as UTF-8.
  expect_identical(common_ancestor(latin1, "caf\u00e9", enc2native("M\u00fcller")), 3L)
  expect_identical(write_tree(latin1), "(caf\u00e9,b)M\u00fcller;")
  expect_identical(common_ancestor(utf8, "caf\u00e9", "\u4e00"), 4L)
})

test_that("published trees with node labels, shipped with phangorn, read as ape reads them", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  trees <- system.file("extdata", "trees", package = "phangorn")
  # RAxML's support values as node labels, and MrBayes' consensus and
  # posterior sample (a TRANSLATE table, numbered by it).
  newick <- file.path(trees, c("RAxML_bipartitions.woodmouse", "RAxML_bipartitions.3moles", "RAxML_bootstrap.mtG"))
  nexus <- file.path(trees, c("woodmouse.mrbayes.nex.con", "woodmouse.mrbayes.nex.run1.t"))
  expected <- c(lapply(newick, ape::read.tree), lapply(nexus, function(f) ape::.uncompressTipLabel(ape::read.nexus(f))))
  for (position in seq_along(expected)) {
    file <- c(newick, nexus)[[position]]
    ours <- as_phylo(read_tree(file))
    theirs <- expected[[position]]
    if (inherits(theirs, "multiPhylo")) names(theirs) <- names(ours)
    # Lengths are correctly rounded where ape's may be a bit off (see
    # ?read_tree): equal to a few ulps, all else identical.
    expect_equal(ours, theirs, tolerance = 1e-14, label = basename(file))
    without_lengths <- function(trees) {
      if (inherits(trees, "phylo")) trees <- list(trees)
      lapply(unclass(trees), function(phylo) `[[<-`(phylo, "edge.length", NULL))
    }
    expect_identical(without_lengths(ours), without_lengths(theirs), label = basename(file))
  }
  labelled <- as_phylo(read_tree(newick[[1]]))
  expect_true(sum(nzchar(labelled$node.label)) > 10)
})

test_that("a tree shares the tip labels of the tree before only where they are the same texts", {
  cases <- list(
    c("(a,b);", "(a,b);"), c("(a,b);", "(a,c);"), c("(a,b);", "(a,b,c);"), c("(a,b,c);", "(a,b);"),
    c("(ab,c);", "(a,bc);"), c("(a,b);", "(b,a);"), c("('a b',c);", "(a_b,c);"), c("(a,b);", "((a,b),c);(a,b);")
  )
  for (texts in cases) {
    trees <- read_tree(text = texts)
    tips <- lapply(trees, function(tree) as.character(tree$tip_label))
    # The tips of each tree as they stand in its text, quotes dropped.
    written <- lapply(strsplit(paste(texts, collapse = ""), ";")[[1]], function(text) {
      gsub("'", "", regmatches(text, gregexpr("'[^']*'|[^(),']+", text))[[1]])
    })
    expect_identical(tips, written, label = paste(texts, collapse = ""))
  }
  nexus <- paste("#NEXUS", "begin trees;", "translate 1 alpha, 2 beta, 3 gamma;",
                 "tree one = ((1:1,2:1):1,3:2);", "tree two = ((3:1,1:1):1,2:2);", "end;", sep = "\n")
  trees <- read_tree(text = nexus)
  expect_identical(lapply(trees, function(tree) as.character(tree$tip_label)),
                   list(one = c("alpha", "beta", "gamma"), two = c("alpha", "beta", "gamma")))
  expect_identical(as_phylo(trees)[[2]]$edge, rbind(c(4L, 5L), c(5L, 3L), c(5L, 1L), c(4L, 2L)))
})
