# ((A, B)AB, C)root in ape's numbering: tips A = 1, B = 2, C = 3, root 4,
# inner node AB = 5.
labelled_phylo <- function(tip.label = c("A", "B", "C"), node.label = c("root", "AB")) {
  structure(
    list(edge = rbind(c(4L, 5L), c(5L, 1L), c(5L, 2L), c(4L, 3L)), tip.label = tip.label,
         node.label = node.label, Nnode = 2L),
    class = "phylo"
  )
}

test_that("every query takes labels wherever it takes ids", {
  tree <- tree_index(labelled_phylo())
  cases <- list(
    list(by_label = quote(common_ancestor(tree, "A", c("B", "C", "AB"))), by_id = quote(common_ancestor(tree, 1, c(2, 3, 5)))),
    list(by_label = quote(common_ancestor(tree, factor("root"), "AB")), by_id = quote(common_ancestor(tree, 4, 5))),
    list(by_label = quote(node_path(tree, "A", "C")), by_id = quote(node_path(tree, 1, 3))),
    list(by_label = quote(node_path(tree, c("A", "B"), "root")), by_id = quote(node_path(tree, 1:2, 4))),
    list(by_label = quote(descendants(tree, "AB")), by_id = quote(descendants(tree, 5))),
    list(by_label = quote(descendants(tree, c("AB", "C"))), by_id = quote(descendants(tree, c(5, 3)))),
    list(by_label = quote(non_descendants(tree, "AB")), by_id = quote(non_descendants(tree, 5))),
    list(by_label = quote(node_label(tree, c("AB", "B"))), by_id = quote(node_label(tree, c(5, 2)))),
    # Text that is no label but a number is that id, and NA the NA id.
    list(by_label = quote(common_ancestor(tree, c("1", NA), "B")), by_id = quote(common_ancestor(tree, c(1, NA), 2)))
  )
  for (case in cases) {
    expect_identical(eval(case$by_label), eval(case$by_id), label = deparse(case$by_label))
  }
  expect_identical(common_ancestor(tree, "A", "B"), 5L)
})

test_that("tip labels come first, then node labels that name exactly one node", {
  cases <- list(
    list(tips = c("A", "B", "C"), nodes = c("A", "X"), label = "A", id = 1L),
    list(tips = c("A", "B", "C"), nodes = c("X", "X"), label = "C", id = 3L),
    list(tips = c("A", "B", "X"), nodes = c("X", "X"), label = "X", id = 3L),
    list(tips = c("A", "B", "C"), nodes = c("", "5"), label = "5", id = 5L),
    list(tips = c("A", "B", "3"), nodes = NULL, label = "3", id = 3L),
    list(tips = c("2", "1", "C"), nodes = NULL, label = "1", id = 2L)
  )
  for (case in cases) {
    tree <- tree_index(labelled_phylo(case$tips, case$nodes))
    expect_identical(common_ancestor(tree, case$label, case$label), case$id, label = case$label)
  }
})

test_that("unknown and ambiguous labels are errors naming up to five of them", {
  cases <- list(
    list(tips = c("A", "B", "C"), nodes = c("root", "AB"), asked = c("A", "Z"),
         message = "`a` names no single node with \"Z\" (unknown label)"),
    list(tips = c("A", "A", "C"), nodes = NULL, asked = c("C", "A"),
         message = "`a` names no single node with \"A\" (a label of several nodes)"),
    list(tips = c("A", "A", "C"), nodes = c("A", "N"), asked = "A",
         message = "`a` names no single node with \"A\" (a label of several nodes)"),
    list(tips = c("A", "B", "C"), nodes = c("95", "95"), asked = c("95", "x", ""),
         message = "`a` names no single node with \"95\" (a label of several nodes), \"x\" (unknown label), \"\" (unknown label)"),
    list(tips = c("A", NA, "C"), nodes = NULL, asked = "NA",
         message = "`a` names no single node with \"NA\" (unknown label)"),
    list(tips = c("A", "B", "C"), nodes = NULL, asked = c("a", "b", "c", "A", "d", "e", "f", "g"),
         message = "`a` names no single node with \"a\" (unknown label), \"b\" (unknown label), \"c\" (unknown label), \"d\" (unknown label), \"e\" (unknown label), and 2 more")
  )
  for (case in cases) {
    tree <- tree_index(labelled_phylo(case$tips, case$nodes))
    error <- expect_error(common_ancestor(tree, case$asked, 1), case$message, fixed = TRUE, class = "dendrokit_error")
    expect_identical(conditionCall(error), quote(common_ancestor(tree, case$asked, 1)))
  }
  expect_error(node_path(tree_index(labelled_phylo()), "A", "Q"), "`to` names no single node with \"Q\" (unknown label)",
               fixed = TRUE, class = "dendrokit_error")
  expect_error(descendants(tree_index(labelled_phylo()), "Q"), "`node` names no single node", fixed = TRUE,
               class = "dendrokit_error")
})

test_that("a label in one encoding finds the same text in another", {
  utf8 <- enc2utf8("\u00e9t\u00e9")
  latin1 <- iconv(utf8, "UTF-8", "latin1")
  skip_if(is.na(latin1) || Encoding(latin1) != "latin1")
  for (labels in list(c(utf8, "B", "C"), c(latin1, "B", "C"))) {
    tree <- tree_index(labelled_phylo(labels, c("r", "n")))
    expect_identical(common_ancestor(tree, c(utf8, latin1), c(latin1, utf8)), c(1L, 1L))
  }
  # Two spellings of one text are one label: two tips carrying it make it ambiguous.
  tree <- tree_index(labelled_phylo(c(utf8, latin1, "C"), NULL))
  expect_error(common_ancestor(tree, utf8, 1), "a label of several nodes", fixed = TRUE, class = "dendrokit_error")
  # ... while a tip keeps it ahead of a node, and of several nodes, in
  # whatever encodings they carry it, as with ASCII text.
  tip_first <- list(
    list(tips = c("A", utf8, "C"), nodes = c(latin1, "x"), asked = c(utf8, latin1), tip = 2L),
    list(tips = c(latin1, "B", "C"), nodes = c(utf8, utf8), asked = c(utf8, latin1), tip = 1L),
    list(tips = c(utf8, "B", "C"), nodes = c(latin1, utf8), asked = c(utf8, latin1), tip = 1L),
    list(tips = c("A", "caf", "C"), nodes = c("caf", "caf"), asked = "caf", tip = 2L)
  )
  for (case in tip_first) {
    tree <- tree_index(labelled_phylo(case$tips, case$nodes))
    expect_identical(common_ancestor(tree, case$asked, case$asked), rep(case$tip, length(case$asked)),
                     label = paste(deparse(case$tips), deparse(case$nodes)))
  }
})

test_that("the lookup is built once per index, and again after a reload", {
  tree <- tree_index(labelled_phylo())
  expect_null(tree$label_table)
  common_ancestor(tree, 1, 2)
  expect_null(tree$label_table)
  common_ancestor(tree, "A", "B")
  table <- tree$label_table
  expect_identical(typeof(table), "externalptr")
  node_path(tree, "A", "C")
  expect_true(identical(tree$label_table, table))

  restored <- unserialize(serialize(tree, NULL))
  expect_identical(node_path(restored, "A", "C"), c(1L, 5L, 4L, 3L))
  expect_false(identical(restored$label_table, methods::new("externalptr")))
})

test_that("node_label() names each id, NA where there is no label", {
  tree <- tree_index(labelled_phylo(c("A", "B", "C"), c("root", "")))
  expect_identical(node_label(tree, c(1:6, 0L, -1L, NA)), c("A", "B", "C", "root", NA, NA, NA, NA, NA))
  expect_identical(node_label(tree, integer()), character())
  expect_identical(node_label(tree_index(labelled_phylo(node.label = NULL)), 3:5), c("C", NA, NA))
  expect_identical(node_label(tree_index(rbind(c(1, 2))), 1:2), c(NA_character_, NA_character_))
  expect_error(node_label(tree, 1.5), "`ids` must hold whole numbers", fixed = TRUE, class = "dendrokit_error")
  expect_error(node_label(list(), 1), "`tree` must be a tree index", fixed = TRUE, class = "dendrokit_error")
})

test_that("labels agree with ape on random trees with node labels", {
  skip_if_not_installed("ape")
  withr::local_seed(13)
  for (phylo in list(ape::rtree(60), ape::rcoal(45))) {
    phylo$node.label <- paste0("n", seq_len(phylo$Nnode))
    tree <- tree_index(phylo)
    tips <- length(phylo$tip.label)
    expect_identical(node_label(tree, seq_len(tips + phylo$Nnode)), c(phylo$tip.label, phylo$node.label))
    a <- sample(phylo$tip.label, 40, replace = TRUE)
    b <- sample(phylo$tip.label, 40, replace = TRUE)
    ape_mrca <- function(x, y) if (x == y) match(x, phylo$tip.label) else as.integer(ape::getMRCA(phylo, c(x, y)))
    expected <- mapply(ape_mrca, a, b, USE.NAMES = FALSE)
    expect_identical(common_ancestor(tree, a, b), expected)
    expect_identical(common_ancestor(tree, a, b), common_ancestor(tree, match(a, phylo$tip.label),
                                                                  match(b, phylo$tip.label)))
    inner <- sample(phylo$node.label, 10)
    clade_tips <- function(node) sort(match(ape::extract.clade(phylo, node)$tip.label, phylo$tip.label))
    expect_identical(lapply(descendants(tree, inner, max_id = tips), sort),
                     lapply(match(inner, phylo$node.label) + tips, clade_tips))
  }
})
