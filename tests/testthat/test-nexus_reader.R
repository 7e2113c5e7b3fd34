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
    c("#NEXUS", "begin trees;", "tree one = ((a,b),c"),
    c("#NEXUS", "begin trees;", "tree one ((a,b),c);", "end;"),
    c("#NEXUS", "begin trees;", "translate 1 a 2 b;", "end;"),
    c("#NEXUS", "begin data;", "end;")
  )
  messages <- c("ends inside a block", "the text ends inside a tree", "expected '=' after the tree's name",
                "expected ',' or ';' after a pair of the TRANSLATE table", "has no tree in a TREES block")
  for (i in seq_along(cases)) {
    expect_error(read_tree(text = cases[[i]]), messages[[i]], class = "dendrokit_error")
  }
})

test_that("TRANSLATE refuses an entry without a label and a repeated key, with their places", {
  translated <- function(table) c("#NEXUS", "begin trees;", table, "tree t = ((1,2),3);", "end;")
  cases <- list(
    list(table = "translate 1 A, 2, 3 C;", kind = "translate_label_missing",
         message = "the key \"2\" of the TRANSLATE table has no label at line 3, column 17 (byte 36)"),
    list(table = "translate 1 A, 2 B, 3;", kind = "translate_label_missing",
         message = "the key \"3\" of the TRANSLATE table has no label at line 3, column 22 (byte 41)"),
    list(table = "translate 1 A, 2 B, 1 C;", kind = "translate_key_repeated",
         message = "the key \"1\" stands twice in the TRANSLATE table at line 3, column 21 (byte 40)"),
    list(table = "translate 1 A, , 3 C;", kind = "translate_key_missing",
         message = "expected a key of the TRANSLATE table at line 3, column 16 (byte 35)"),
    list(table = "translate 1 A, 2 B", kind = "translate_not_ended",
         message = "the Nexus text ends inside TRANSLATE, before its ';'")
  )
  for (case in cases) {
    text <- if (case$kind == "translate_not_ended") translated(case$table)[1:3] else translated(case$table)
    error <- expect_error(read_tree(text = text), case$message, fixed = TRUE, class = "dendrokit_error")
    expect_identical(error$kind, case$kind)
  }
  # A quoted empty label is a label.
  expect_identical(read_tree(text = translated("translate 1 A, 2 '', 3 C;"))$tip_label, c("A", "", "C"))
})

test_that("Nexus tips are numbered as ape::read.nexus() numbers them, with and without a TRANSLATE table", {
  skip_if_not_installed("ape")
  header <- c("#NEXUS", "begin trees;")
  translate <- c("\ttranslate", "\t\t1 alpha,", "\t\t2 beta,", "\t\t3 gamma,", "\t\t4 delta", "\t\t;")
  files <- list(
    lengths = c(header, translate, "tree a = ((3:1,1:1):1,(4:1,2:1):1);", "tree b = ((2:1,4:1):1,(1:1,3:2):1);"),
    lengths_one_tree = c(header, translate, "tree a = ((3:1,1:1):1,(4:1,2:1):1);"),
    root_lengths = c(header, translate, "tree a = ((3,1),(4,2)):1;", "tree b = ((2,4),(1,3)):2;"),
    no_lengths = c(header, translate, "tree a = ((3,1),(4,2));", "tree b = ((2,4),(1,3));", "tree c = (4,(3,(2,1)));"),
    no_lengths_one_tree = c(header, translate, "tree a = ((3,1),(4,2));"),
    with_and_without = c(header, translate, "tree a = ((3,1),(4,2));", "tree b = ((2:1,4:1):1,(1:1,3:1):1);"),
    no_table = c(header, "tree a = ((c:1,a:1):1,(d:1,b:1):1);", "tree b = ((b,d),(a,c));")
  )
  for (name in names(files)) {
    path <- local_text_file(c(files[[name]], "end;"))
    ours <- read_tree(path)
    theirs <- ape::read.nexus(path)
    if (inherits(theirs, "multiPhylo")) {
      expect_identical(unname(lapply(as_phylo(ours), function(phy) phy$tip.label)),
                       unname(lapply(ape::.uncompressTipLabel(theirs), function(phy) phy$tip.label)), label = name)
    }
    expect_same_as_ape(ours, theirs, name)
  }
  # Where ape's numbering is undefined (tips that are no key, a tree of
  # fewer taxa than the table), tips follow the table, the others after.
  partial <- read_tree(text = c(header, translate, "tree a = ((x:1,4:1):1,(2:1,y:1):1);", "tree b = (4:1,3:1);", "end;"))
  expect_identical(lapply(partial, function(tree) tree$tip_label), list(a = c("beta", "delta", "x", "y"),
                                                                       b = c("gamma", "delta")))
  expect_identical(partial$a$edge[, 2], c(6L, 3L, 2L, 7L, 1L, 4L))
})

test_that("an unfinished Nexus file gives its complete trees, with a warning that says where the text stops", {
  start <- c("#NEXUS", "begin trees;", "translate 1 alpha, 2 beta, 3 gamma;", "tree a = ((1:1,2:1):1,3:1);",
             "tree b = ((3:1,2:1):1,1:1);")
  cases <- list(
    list(text = start, at = "line 5, column 28 (byte 111), after \"2:1):1,1:1);\", at the end", cut = NULL),
    list(text = c(start, "tree c = ((1:1,"), cut = "c", at = "line 6, column 16 (byte 127)"),
    list(text = c(start, "tree 'c d' = (('alpha"), cut = "c d", at = "line 6, column 22"),
    list(text = c(start, "tree c = ((1[&rate=0.5"), cut = "c", at = "line 6, column 23"),
    list(text = c(start, "tree c = ((1:1e"), cut = "c", at = "line 6, column 16"),
    list(text = c(start, "tree c"), cut = "c", at = "line 6, column 7"),
    list(text = c(start, "end"), at = "line 6, column 4"),
    # A later block that a running analysis is still writing.
    list(text = c(start, "end;", "begin mrbayes;", "set nruns=2;"), stops = "before the END; of its block \"mrbayes\"",
         at = "line 8, column 13 (byte 144)"),
    list(text = c(start, "end;", "begin mrbayes;", "mcmc [ngen"), stops = "before the END; of its block \"mrbayes\"",
         at = "line 8, column 11"),
    list(text = c(start, "end;", "begin assumptions"), stops = "before the END; of its block \"assumptions\"",
         at = "line 7, column 18"),
    list(text = c(start, "end;", "begin"), stops = "inside a command after its trees", at = "line 7, column 6")
  )
  for (case in cases) {
    # A file still being written stops where it stops, mid-line.
    path <- local_text_file(charToRaw(paste(case$text, collapse = "\n")))
    warning <- expect_warning(trees <- read_tree(path), class = "dendrokit_warning")
    expect_match(conditionMessage(warning), paste0(
      "^the Nexus text stops ", if (is.null(case$stops)) "before the END; of its TREES block" else case$stops,
      ": read as an unfinished file, its 2 complete trees kept", if (!is.null(case$cut)) sprintf("; the tree \"%s\", cut short, is left out", case$cut),
      "; the text stops at "
    ))
    expect_match(conditionMessage(warning), case$at, fixed = TRUE)
    expect_identical(conditionCall(warning), quote(read_tree(path)))
    expect_identical(names(trees), c("a", "b"))
    expect_identical(trees$b$tip_label, c("alpha", "beta", "gamma"))
    expect_identical(trees$b$edge[, 2], c(5L, 3L, 2L, 1L))
  }
  # Other faults, and a text without a complete tree, are errors as ever.
  errors <- list(
    list(text = c(start[1:3], "tree a = ((1:1,2"), message = "the text ends inside a tree, with 2 '(' not closed"),
    list(text = c(start[1:3], "tree a = ((1,2),3);", "tree b = ((1,2)),3);"),
         message = "expected ';' after the root at line 5, column 17"),
    list(text = c(start[1:2], "translate 1 alpha, 2"), message = "the Nexus text ends inside TRANSLATE"),
    list(text = c("#NEXUS", "begin taxa;", "dimensions ntax=2"), message = "ends inside a command"),
    list(text = c("#NEXUS", "begin trees;"), message = "before any tree is complete")
  )
  for (case in errors) {
    expect_error(read_tree(text = case$text), case$message, fixed = TRUE, class = "dendrokit_error")
  }
})
