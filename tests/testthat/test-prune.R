# Trees of every shape the cuts must handle, as phylo objects with node
# labels: binary, multifurcating, ultrametric, and with nodes of one child.
pruning_phylos <- function() {
  withr::local_seed(20261218)
  binary <- ape::makeNodeLabel(ape::rtree(40))
  multifurcating <- ape::makeNodeLabel(ape::di2multi(ape::rtree(40), tol = 0.3))
  ultrametric <- ape::makeNodeLabel(ape::rcoal(40))
  singles <- ape::read.tree(text = paste0(
    "((((a:1,b:2)n1:1)n2:1,(c:1)n3:2)n4:1,(((d:1,e:1,f:2)n5:1,g:3)n6:1)n7:0.5,",
    "((h:1,i:2)n8:1,(j:1)n9:1)n10:2)r;"
  ))
  list(binary = binary, multifurcating = multifurcating, ultrametric = ultrametric, singles = singles)
}

# What the comparison with ape looks at: the tree (ape's all.equal.phylo()),
# the numbering and edge order, the labels, and the lengths.
expect_same_tree <- function(ours, theirs, label) {
  phy <- as_phylo(ours)
  theirs$root.edge <- NULL
  phy$root.edge <- NULL
  expect_true(isTRUE(all.equal(phy, theirs)), label = paste(label, "all.equal.phylo"))
  expect_identical(phy$edge, theirs$edge, label = paste(label, "edge"))
  expect_identical(phy$tip.label, theirs$tip.label, label = paste(label, "tip labels"))
  expect_identical(phy$node.label, theirs$node.label, label = paste(label, "node labels"))
  expect_equal(phy$edge.length, theirs$edge.length, label = paste(label, "edge lengths"))
}

test_that("keep_tips(), drop_tips() and extract_clade() give ape's trees, by id and by label", {
  skip_if_not_installed("ape")
  withr::local_seed(20261219)
  for (shape in names(phylos <- pruning_phylos())) {
    phy <- phylos[[shape]]
    tree <- tree_index(phy)
    tips <- length(phy$tip.label)
    for (size in c(2L, 3L, tips %/% 2L)) {
      chosen <- sample.int(tips, size)
      for (by in c("id", "label")) {
        asked <- if (by == "id") chosen else phy$tip.label[chosen]
        label <- sprintf("%s, %d tips by %s", shape, size, by)
        expect_same_tree(keep_tips(tree, asked), ape::keep.tip(phy, asked), paste("keep", label))
        expect_same_tree(drop_tips(tree, asked), ape::drop.tip(phy, asked), paste("drop", label))
      }
    }
    for (node in sample(setdiff(tips + seq_len(phy$Nnode), tips + 1L), 3)) {
      expect_same_tree(extract_clade(tree, node), ape::extract.clade(phy, node), paste("clade", shape, node))
      expect_same_tree(extract_clade(tree, phy$node.label[node - tips]), ape::extract.clade(phy, node),
                       paste("clade by label", shape, node))
    }
  }
})

test_that("a cut keeps ape's order of the nodes when it removes none, and pre-order when it does", {
  skip_if_not_installed("ape")
  # The inner nodes x and y numbered against pre-order (10 before 9).
  phy <- ape::read.tree(text = "((a:1,b:2,c:3)x:4,(d:1,e:2,f:3)y:5,g:1)r;")
  phy$edge[phy$edge == 9L] <- 0L
  phy$edge[phy$edge == 10L] <- 9L
  phy$edge[phy$edge == 0L] <- 10L
  phy$node.label <- c("r", "y", "x")
  tree <- tree_index(phy)
  cases <- list(
    list(drop = c("c", "f")), # no node removed: ids keep their order
    list(drop = c("c", "f", "g")),
    list(drop = c("a", "b")) # x goes: pre-order
  )
  for (case in cases) {
    expect_same_tree(drop_tips(tree, case$drop), ape::drop.tip(phy, case$drop), paste(case$drop, collapse = " "))
  }
})

test_that("an index numbered otherwise is cut as ape cuts its phylo, its ids kept as labels", {
  skip_if_not_installed("ape")
  taxonomy <- tree_index(rbind(c(100, 20), c(100, 30), c(20, 7), c(20, 8), c(30, 9), c(30, 10), c(30, 11), c(100, 12)),
                         edge_length = c(1, 2, 3, 4, 5, 6, 7, 8))
  phy <- as_phylo(taxonomy)
  for (kept in list(c(7, 9, 10), c(8, 12), c(7, 8, 9, 10, 11))) {
    expect_same_tree(keep_tips(taxonomy, kept), ape::keep.tip(phy, as.character(kept)), paste(kept, collapse = " "))
  }
  expect_same_tree(extract_clade(taxonomy, 30), ape::extract.clade(phy, "30"), "clade 30")
  expect_identical(node_label(keep_tips(taxonomy, c(9, 10, 7)), 1:5), c("7", "9", "10", "100", "30"))
})

test_that("is_monophyletic() answers as ape::is.monophyletic() for sets and lists of sets", {
  skip_if_not_installed("ape")
  withr::local_seed(20261220)
  for (shape in names(phylos <- pruning_phylos())) {
    phy <- phylos[[shape]]
    tree <- tree_index(phy)
    tips <- length(phy$tip.label)
    clades <- lapply(tips + seq_len(phy$Nnode), function(node) ape::extract.clade(phy, node)$tip.label)
    sets <- c(clades, lapply(c(1, 2, 3, 5, tips), function(size) sample(phy$tip.label, size)))
    expected <- vapply(sets, function(set) ape::is.monophyletic(phy, set), logical(1))
    expect_identical(is_monophyletic(tree, sets), expected, label = shape)
    ids <- lapply(sets, match, phy$tip.label)
    expect_identical(is_monophyletic(tree, ids), expected, label = shape)
    expect_identical(is_monophyletic(tree, ids[[1]]), expected[[1]], label = shape)
  }
  tree <- read_tree(text = "((a,b)x,c)r;")
  expect_identical(is_monophyletic(tree, list(ab = c("a", "b", "a"), ac = c("a", "c"))), c(ab = TRUE, ac = FALSE))
})

test_that("the cut tree is an index like any other: queries, labels, write_tree(), as_phylo(), saving", {
  tree <- read_tree(text = "(((a:1,b:2)x:3,c:4)y:5,(d:6,e:7)z:8)r;")
  small <- keep_tips(tree, c("e", "a", "b"))
  expect_identical(write_tree(small), "((a:1,b:2)x:8,e:15)r;")
  expect_identical(common_ancestor(small, "a", "b"), 5L)
  expect_identical(node_distance(small, "a", "e", lengths = TRUE), 24)
  expect_identical(node_label(small, 1:5), c("a", "b", "e", "r", "x"))
  expect_identical(as_phylo(small)$Nnode, 2L)
  restored <- unserialize(serialize(small, NULL))
  expect_identical(write_tree(restored), write_tree(small))
  expect_identical(write_tree(keep_tips(small, c("a", "e"))), "(a:9,e:15)r;")
})

test_that("where ape is unsound: one tip, the root edge, nothing to cut, nothing left", {
  tree <- read_tree(text = "(((a:1,b:2)x:3,c:4)y:5,(d:6,e:7)z:8)r:9;")
  expect_identical(tree$root_edge, 9)
  one <- keep_tips(tree, "b")
  expect_identical(list(one$edge, one$root, node_label(one, 1), one$root_edge), list(tree$edge[0, ], 1L, "b", 19))
  expect_identical(extract_clade(tree, "b")$root_edge, 19)
  expect_identical(drop_tips(tree, c("a", "c", "d", "e"))$root_edge, 19)
  # The edges above the new root join the root edge; the root kept keeps it.
  cases <- list(
    list(tree = keep_tips(tree, c("a", "b")), root_edge = 17),
    list(tree = extract_clade(tree, "y"), root_edge = 14),
    list(tree = keep_tips(tree, c("a", "d")), root_edge = 9),
    list(tree = keep_tips(read_tree(text = "((a:1,b:2)x:3,c:4)r;"), c("a", "b")), root_edge = NULL)
  )
  for (case in cases) expect_identical(case$tree$root_edge, case$root_edge)
  # Keeping every tip, dropping none or taking the root's clade is the tree.
  singles <- tree_index(pruning_phylos()$singles)
  expect_identical(keep_tips(singles, 1:10), singles)
  expect_identical(drop_tips(singles, integer(0)), singles)
  expect_identical(extract_clade(singles, "r"), singles)
})

test_that("a tree of one tip, cut or read or indexed, keeps its label as tip label, writes it and gives a phylo of it", {
  tree <- read_tree(text = "((a:1,b:2)x:3,c:4)r;")
  rooted <- read_tree(text = "((a:1,b:2)x:3,c:4)r:0.5;")
  one_tip <- structure(list(edge = matrix(integer(0), 0, 2), Nnode = 0L, tip.label = "a"), class = "phylo",
                       order = "cladewise")
  cases <- list(
    kept = list(tree = keep_tips(tree, "a"), text = "a;"),
    dropped = list(tree = drop_tips(tree, c("b", "c")), text = "a;"),
    clade = list(tree = extract_clade(tree, "a"), text = "a;"),
    read = list(tree = read_tree(text = "a;"), text = "a;"),
    phylo = list(tree = tree_index(one_tip), text = "a;"),
    kept_below_root_edge = list(tree = keep_tips(rooted, "a"), text = "a:4.5;", root_edge = 4.5),
    read_with_root_edge = list(tree = read_tree(text = "a:4.5;"), text = "a:4.5;", root_edge = 4.5)
  )
  # A tree with lengths keeps them, for none of the edges it has.
  phylo_without_lengths <- function(tree) {
    phy <- as_phylo(tree)
    phy$edge.length <- NULL
    phy
  }
  for (way in names(cases)) {
    one <- cases[[way]]$tree
    expect_identical(list(one$root, as.character(one$tip_label), one$node_label, node_label(one, 1), write_tree(one)),
                     list(1L, "a", NULL, "a", cases[[way]]$text), label = way)
    phy <- phylo_without_lengths(one)
    expect_identical(phy, structure(c(unclass(one_tip), root.edge = cases[[way]]$root_edge), class = "phylo",
                                    order = "cladewise"), label = way)
    again <- read_tree(text = write_tree(one))
    expect_identical(list(write_tree(again), phylo_without_lengths(again)), list(write_tree(one), phy), label = way)
  }
  # A tip without a label is written without one, and read back so.
  for (one in list(keep_tips(read_tree(text = "((,b),c);"), 1), read_tree(text = ";"))) {
    expect_identical(list(write_tree(one), as_phylo(one)$tip.label, node_label(one, 1)), list(";", "", NA_character_))
  }
})

test_that("a missing length stays on its edge and makes the sums across it missing, as ape's cuts give them", {
  skip_if_not_installed("ape")
  phy <- ape::read.tree(text = "(((a:1,b:2)x:3,(c:4)y:1)w:2,(d:1,e:2)z:5)r;")
  labels <- c(phy$tip.label, phy$node.label)
  cuts <- list(
    keep = list(ours = function(tree) keep_tips(tree, c("a", "c", "d")),
                ape = function(phy) ape::keep.tip(phy, c("a", "c", "d"))),
    drop = list(ours = function(tree) drop_tips(tree, c("c", "e")), ape = function(phy) ape::drop.tip(phy, c("c", "e"))),
    clade = list(ours = function(tree) extract_clade(tree, "x"), ape = function(phy) ape::extract.clade(phy, "x"))
  )
  # Missing lengths by the label of their edge's child: on edges kept as they
  # are, summed into others, and left out of the result.
  for (missing in list(c(x = NaN), c(x = NA), c(y = NA, d = NaN), c(a = NaN, z = NA), c(e = NA))) {
    missed <- phy
    missed$edge.length[match(match(names(missing), labels), phy$edge[, 2])] <- missing
    tree <- tree_index(missed)
    for (cut in names(cuts)) {
      label <- paste(cut, paste(names(missing), missing, collapse = " "))
      theirs <- cuts[[cut]]$ape(missed)
      expect_same_tree(cuts[[cut]]$ours(tree), theirs, label)
      expect_identical(as_phylo(cuts[[cut]]$ours(tree))$edge.length, theirs$edge.length, label = label)
    }
  }
  # The root edge above a new root, x, sums the same way, NA before NaN.
  rooted <- structure(list(edge = rbind(c(4L, 5L), c(5L, 1L), c(5L, 2L), c(4L, 3L)), tip.label = c("a", "b", "c"),
                           Nnode = 2L), class = "phylo")
  cases <- list(list(x = NaN, root = 1, sum = NaN), list(x = 3, root = NaN, sum = NaN), list(x = NA, root = 1, sum = NA),
                list(x = NA, root = NaN, sum = NA), list(x = NaN, root = NA_real_, sum = NA))
  for (case in cases) {
    rooted$edge.length <- c(case$x, 1, 2, 4)
    rooted$root.edge <- case$root
    expect_identical(keep_tips(tree_index(rooted), c("a", "b"))$root_edge, as.double(case$sum),
                     label = paste(case$x, case$root))
  }
})

test_that("tips outside the tree, inner nodes, empty sets and non-trees are refused, naming them", {
  tree <- read_tree(text = "(((a,b)x,c)y,(d,e)z)r;")
  edge_only <- tree_index(rbind(c(1, 2), c(1, 3)))
  non_tree <- tree_index(rbind(c(1, 2), c(1, 3), c(7, 8)), root = 1, check = FALSE)
  cases <- list(
    list(call = quote(keep_tips(tree, c("a", "zz"))), message = "`tips` names no single node with \"zz\" (unknown label)"),
    list(call = quote(keep_tips(tree, c(1, 99))), message = "node 99 is not in the tree", kind = "node_outside_tree"),
    list(call = quote(keep_tips(tree, c("a", "x"))), message = "node 8 is not a tip: it has children",
         kind = "node_not_a_tip"),
    list(call = quote(keep_tips(tree, character(0))), message = "no tip to keep: a tree needs at least one",
         kind = "no_tip_left"),
    list(call = quote(drop_tips(tree, 1:5)), message = "every tip would be dropped: a tree needs at least one",
         kind = "no_tip_left"),
    list(call = quote(drop_tips(tree, NA)), message = "node NA is not in the tree", kind = "node_outside_tree"),
    list(call = quote(extract_clade(tree, 42)), message = "node 42 is not in the tree", kind = "node_outside_tree"),
    list(call = quote(extract_clade(tree, c("x", "y"))), message = "`node` must be one node id, not 2"),
    list(call = quote(is_monophyletic(tree, list(c("a", "b"), character(0)))), message = "tip set 2 is empty",
         kind = "empty_tip_set"),
    list(call = quote(is_monophyletic(tree, c("a", "y"))), message = "node 7 is not a tip: it has children",
         kind = "node_not_a_tip"),
    list(call = quote(keep_tips(non_tree, 2:3)), message = "the index is not a tree", kind = "index_not_a_tree"),
    list(call = quote(keep_tips(edge_only, 4)), message = "node 4 is not in the tree", kind = "node_outside_tree")
  )
  expect_dendrokit_errors(cases)
  for (case in cases) {
    if (!is.null(case$kind)) expect_identical(tryCatch(eval(case$call), error = function(e) e$kind), case$kind)
  }
})
