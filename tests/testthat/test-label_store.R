# The store of a read tree's labels: the bytes of the labels as the text
# holds them, each ended by a NUL (which no label can hold), kept through
# saving, sending and writing.

# The bytes of each label.
label_bytes <- function(labels) lapply(labels, charToRaw)

test_that("labels of every shape are stored, saved and written as they were read", {
  long <- strrep("x", 1e5)
  high_bytes <- as.raw(c(0x63, 0xe9, 0xff, 0x80))
  cases <- list(
    list(text = charToRaw("(,(,));"), tips = c("", "", ""), nodes = NULL),
    list(text = charToRaw("((a,b),c);"), tips = c("a", "b", "c"), nodes = NULL),
    list(text = charToRaw("((a,b)'',c)r;"), tips = c("a", "b", "c"), nodes = c("r", "")),
    list(text = charToRaw(sprintf("(%s,'%s')n;", long, long)), tips = c(long, long), nodes = "n"),
    list(text = charToRaw(enc2utf8("('caf\u00e9',\u00e5\u00e4\u00f6)\u00fc;")),
         tips = c("caf\u00e9", "\u00e5\u00e4\u00f6"), nodes = "\u00fc"),
    # Bytes that are no UTF-8 (a latin1 file): kept as they are.
    list(text = c(charToRaw("(a,"), high_bytes, charToRaw(")x;")), tips = c("a", rawToChar(high_bytes)), nodes = "x")
  )
  for (case in cases) {
    file <- withr::local_tempfile(fileext = ".tre")
    writeBin(case$text, file)
    tree <- read_tree(file)
    label <- rawToChar(case$text[seq_len(min(40L, length(case$text)))])
    expect_identical(label_bytes(tree$tip_label), label_bytes(case$tips), label = label)
    expect_identical(label_bytes(tree$node_label), label_bytes(case$nodes), label = label)
    restored <- unserialize(serialize(tree, NULL))
    expect_identical(label_bytes(restored$tip_label), label_bytes(case$tips), label = label)
    expect_identical(label_bytes(restored$node_label), label_bytes(case$nodes), label = label)
    # Written from the store, as from the same labels as R strings.
    expect_identical(charToRaw(write_tree(restored)), charToRaw(write_tree(tree_index(as_phylo(tree)))), label = label)
  }
})

test_that("a label cannot hold a NUL, so the store's separators are never mistaken", {
  text <- c(charToRaw("('a"), as.raw(0), charToRaw("b',c);"))
  file <- withr::local_tempfile(fileext = ".tre")
  writeBin(text, file)
  expect_error(read_tree(file), class = "dendrokit_error")
})
