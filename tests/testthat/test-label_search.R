# The lookup of a read tree's labels, which stay in a store: a first query
# of a few texts scans the stored bytes, later ones go through a hash of
# them. Both must answer exactly as the lookup of the same labels as R
# strings (an index of the phylo object) answers.

# The answer of common_ancestor(tree, asked, asked), or its error message.
label_outcome <- function(tree, asked) {
  tryCatch(common_ancestor(tree, asked, asked), dendrokit_error = conditionMessage)
}

# A read tree whose lookup has hashed its labels: asked for more texts
# than any scan takes, all unknown, which answers nothing else.
hashed <- function(tree) {
  call_match_text_ids(dendrokit:::label_table(tree), paste0("\u00a7", 1:100))
  tree
}

# ((T1, T2)N2, T3)N1 in ape's numbering: tips 1 to 3, root 4, inner node 5,
# labels quoted, an empty one left out.
three_tip_text <- function(tips, nodes = c("", "")) {
  quoted <- function(label) if (nzchar(label)) paste0("'", gsub("'", "''", label), "'") else ""
  sprintf("((%s,%s)%s,%s)%s;", quoted(tips[1]), quoted(tips[2]), quoted(nodes[2]), quoted(tips[3]), quoted(nodes[1]))
}

test_that("a read tree's lookup, scanning or hashed, answers as the lookup of its labels as R strings", {
  cases <- list(
    list(tips = c("A", "B", "C"), nodes = c("root", "AB"), asked = c("A", "AB", "root", "Z", "", NA, "2", "5")),
    list(tips = c("A", "B", "C"), nodes = c("A", "X"), asked = c("A", "X")),
    list(tips = c("A", "B", "C"), nodes = c("X", "X"), asked = c("X", "C")),
    list(tips = c("A", "B", "X"), nodes = c("X", "X"), asked = "X"),
    list(tips = c("A", "A", "C"), nodes = c("A", "N"), asked = c("A", "N")),
    list(tips = c("A", "B", "C"), nodes = c("", "5"), asked = c("5", "4", "")),
    list(tips = c("2", "1", "C"), nodes = c("", ""), asked = c("1", "2", "3", "4")),
    list(tips = c("A", "B", "C"), nodes = c("95", "95"), asked = c("95", "x")),
    list(tips = c("a b", "it's", "C"), nodes = c("", "(x)"), asked = c("a b", "it's", "(x)", "a_b"))
  )
  for (case in cases) {
    read <- read_tree(text = three_tip_text(case$tips, case$nodes))
    reference <- tree_index(as_phylo(read))
    for (asked in c(as.list(case$asked), list(case$asked))) {
      expected <- label_outcome(reference, asked)
      label <- paste(deparse(case$tips), deparse(case$nodes), deparse(asked))
      expect_identical(label_outcome(read_tree(text = three_tip_text(case$tips, case$nodes)), asked), expected,
                       label = paste("scanning:", label))
      expect_identical(label_outcome(hashed(read_tree(text = three_tip_text(case$tips, case$nodes))), asked), expected,
                       label = paste("hashed:", label))
    }
  }
})

test_that("text in any encoding finds the stored label of the same text, as with R strings", {
  utf8 <- enc2utf8("caf\u00e9")
  latin1 <- iconv(utf8, "UTF-8", "latin1")
  skip_if(is.na(latin1) || Encoding(latin1) != "latin1" || !l10n_info()[["UTF-8"]])
  native <- rawToChar(charToRaw(utf8))
  as_bytes <- utf8
  Encoding(as_bytes) <- "bytes"
  unmarked_latin1 <- rawToChar(charToRaw(latin1))
  asked <- list(utf8, latin1, native, as_bytes, unmarked_latin1, c(utf8, latin1, "B"))
  texts <- list(
    utf8_tip = charToRaw(enc2utf8(sprintf("((%s,B)x,C)r;", utf8))),
    utf8_tip_and_node = charToRaw(enc2utf8(sprintf("((%s,B)%s,C)%s;", "A", utf8, utf8))),
    # Bytes that are no UTF-8, as a latin1 file holds them: looked up among
    # the labels made into R strings.
    latin1_tip = c(charToRaw("(("), charToRaw(latin1), charToRaw(",B)x,C)r;")),
    both = c(charToRaw("(("), charToRaw(latin1), charToRaw(","), charToRaw(utf8), charToRaw(")x,C)r;"))
  )
  for (name in names(texts)) {
    file <- withr::local_tempfile(fileext = ".tre")
    writeBin(texts[[name]], file)
    reference <- tree_index(as_phylo(read_tree(file)))
    for (query in asked) {
      expected <- label_outcome(reference, query)
      label <- paste(name, deparse(query), Encoding(query))
      expect_identical(label_outcome(read_tree(file), query), expected, label = paste("scanning:", label))
      expect_identical(label_outcome(hashed(read_tree(file)), query), expected, label = paste("hashed:", label))
    }
  }
})

test_that("the scan finds labels past its first block and in the node labels, as the hash does", {
  tips <- 70000L
  labels <- sprintf("tip%05d", seq_len(tips))
  # (((tip00001,tip00002),tip00003),...)root: tips 1 to n in order, root n + 1.
  text <- paste0(strrep("(", tips - 1L), labels[1], paste0(",", labels[-1], ")", collapse = ""), "root;")
  tree <- read_tree(text = text)
  expect_error(common_ancestor(tree, "tip00000", 1), "\"tip00000\" (unknown label)", fixed = TRUE,
               class = "dendrokit_error")
  asked <- c(labels[c(1, 65536, 65537, tips)], "root")
  expected <- c(1L, 65536L, 65537L, tips, tips + 1L)
  expect_identical(common_ancestor(tree, asked, asked), expected)
  expect_identical(common_ancestor(hashed(tree), asked, asked), expected)
})
