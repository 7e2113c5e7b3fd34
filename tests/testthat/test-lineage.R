#     1
#    / \
#   2   3
#  / \   \
# 4   5   6
example_edge <- rbind(c(1L, 2L), c(1L, 3L), c(2L, 4L), c(2L, 5L), c(3L, 6L))

# Random ape trees with node labels, as phylogenetics users have them.
random_phylos <- function() {
  withr::local_seed(20250301)
  phylos <- list(rtree = ape::rtree(120), rcoal = ape::rcoal(90))
  lapply(phylos, function(phy) {
    phy$node.label <- paste0("n", seq_len(phy$Nnode))
    phy
  })
}

test_that("the lineage functions agree with ape, phangorn and castor on random trees", {
  skip_if_not_installed("ape")
  skip_if_not_installed("phangorn")
  skip_if_not_installed("castor")
  withr::local_seed(20250302)
  for (name in names(phylos <- random_phylos())) {
    phy <- phylos[[name]]
    tree <- tree_index(phy)
    tips <- length(phy$tip.label)
    nodes <- seq_len(tips + phy$Nnode)
    a <- sample(nodes, 400, replace = TRUE)
    b <- sample(nodes, 400, replace = TRUE)
    sets <- lapply(c(2, 5, 30, 1), function(size) sample.int(tips, size))

    expect_identical(common_ancestor(tree, sets[[3]]), ape::getMRCA(phy, sets[[3]]), label = name)
    expect_identical(
      common_ancestor(tree, setNames(sets[1:3], c("x", "y", "z"))),
      vapply(c(x = 1, y = 2, z = 3), function(set) as.integer(castor::get_mrca_of_set(phy, sets[[set]])), 1L),
      label = name
    )
    expect_identical(common_ancestor(tree, sets[[4]]), sets[[4]], label = name)
    expect_identical(is_ancestor(tree, a, b), castor::get_pairwise_mrcas(phy, a, b) == a, label = name)
    expect_identical(ancestors(tree, a[1:50]), phangorn::Ancestors(phy, a[1:50], "all"), label = name)
    expect_identical(ancestors(tree, a[1]), phangorn::Ancestors(phy, a[1], "all"), label = name)
    expect_identical(clade_size(tree, nodes), c(rep(1L, tips), castor::count_tips_per_node(phy)), label = name)
    expect_identical(
      clade_size(tree, nodes, tips_only = FALSE),
      c(rep(1L, tips), lengths(phangorn::Descendants(phy, nodes[-seq_len(tips)], "all")) + 1L),
      label = name
    )
    expect_identical(
      node_distance(tree, a, b),
      as.integer(castor::get_pairwise_distances(phy, a, b, as_edge_counts = TRUE)),
      label = name
    )
    expect_equal(node_distance(tree, a, b, lengths = TRUE), ape::dist.nodes(phy)[cbind(a, b)], label = name)
    expect_identical(node_depth(tree, nodes), as.integer(ape::node.depth.edgelength(ape::compute.brlen(phy, 1))),
                     label = name)
    expect_equal(node_depth(tree, nodes, lengths = TRUE), ape::node.depth.edgelength(phy), label = name)
    expect_equal(node_depth(tree, nodes, lengths = TRUE), castor::get_all_distances_to_root(phy), label = name)
  }
})

test_that("the lineage functions take tip and node labels where they take ids", {
  skip_if_not_installed("ape")
  phy <- random_phylos()$rtree
  tree <- tree_index(phy)
  tips <- phy$tip.label[c(3, 40, 77)]
  inner <- phy$node.label[c(1, 9)]
  inner_ids <- length(phy$tip.label) + c(1L, 9L)
  expect_identical(common_ancestor(tree, tips), ape::getMRCA(phy, tips))
  expect_identical(common_ancestor(tree, list(some = tips[1:2], one = inner[2])), c(some = ape::getMRCA(phy, tips[1:2]), one = inner_ids[2]))
  expect_identical(is_ancestor(tree, inner, tips[1]), is_ancestor(tree, inner_ids, 3L))
  expect_identical(ancestors(tree, tips[2]), ancestors(tree, 40L))
  expect_identical(clade_size(tree, inner), clade_size(tree, inner_ids))
  expect_identical(node_distance(tree, tips, inner[1], lengths = TRUE), node_distance(tree, c(3L, 40L, 77L), inner_ids[1], lengths = TRUE))
  expect_error(is_ancestor(tree, "no such tip", 1), "no such tip", fixed = TRUE, class = "dendrokit_error")
})

test_that("the lineage functions recycle, and keep the shape of their answers", {
  tree <- tree_index(example_edge)
  cases <- list(
    list(call = quote(is_ancestor(tree, 2, c(4, 5, 6, 2))), answer = c(TRUE, TRUE, FALSE, TRUE)),
    list(call = quote(is_ancestor(tree, c(1, 3), integer())), answer = logical()),
    list(call = quote(ancestors(tree, 5)), answer = c(2L, 1L)),
    list(call = quote(ancestors(tree, c(5, 1))), answer = list(c(2L, 1L), integer())),
    list(call = quote(ancestors(tree, integer())), answer = list()),
    list(call = quote(clade_size(tree, c(2, 6))), answer = c(2L, 1L)),
    list(call = quote(node_distance(tree, c(4, 6), 5)), answer = c(2L, 4L)),
    list(call = quote(common_ancestor(tree, c(4, 6))), answer = 1L),
    list(call = quote(common_ancestor(tree, list(c(4, 5), 6))), answer = c(2L, 6L)),
    list(call = quote(common_ancestor(tree, list(a = c(4, 5), b = 6))), answer = c(a = 2L, b = 6L)),
    list(call = quote(common_ancestor(tree, list())), answer = integer())
  )
  for (case in cases) expect_identical(eval(case$call), case$answer, label = deparse(case$call))
})

test_that("ids outside the tree and bad arguments are dendrokit errors with the user's call", {
  tree <- tree_index(example_edge)
  two_parents <- tree_index(rbind(c(1, 2), c(1, 3), c(2, 4), c(3, 4)), root = 1, check = FALSE)
  cases <- list(
    list(call = quote(is_ancestor(tree, 99, 4)), message = "node 99 is not in the tree"),
    list(call = quote(ancestors(tree, c(4, 0))), message = "node 0 is not in the tree"),
    list(call = quote(clade_size(tree, 7)), message = "node 7 is not in the tree"),
    list(call = quote(node_distance(tree, 4, -1)), message = "node -1 is not in the tree"),
    list(call = quote(common_ancestor(tree, c(4, 99))), message = "node 99 is not in the tree"),
    list(call = quote(common_ancestor(tree, list(4, integer()))),
         message = "node set 2 is empty: a common ancestor needs at least one node"),
    list(call = quote(is_ancestor(two_parents, 1, 4)),
         message = "node 4 cannot be placed: the index is not a tree, as node 4 is the child of more than one edge row"),
    list(call = quote(is_ancestor(tree, 1:2, 1:3)),
         message = "`ancestor` has length 2 and `node` length 3: the longer length must be a multiple of the shorter"),
    list(call = quote(node_distance(tree, 1:2, 1:3)),
         message = "`a` has length 2 and `b` length 3: the longer length must be a multiple of the shorter"),
    list(call = quote(clade_size(tree, 1, tips_only = NA)), message = "`tips_only` must be TRUE or FALSE"),
    list(call = quote(node_distance(tree, 1, 2, lengths = "yes")), message = "`lengths` must be TRUE or FALSE"),
    list(call = quote(node_distance(tree, 1, 2, lengths = TRUE)),
         message = paste("the tree has no edge lengths: build it from a phylo object with `edge.length`,",
                         "or pass `edge_length` to tree_index()")),
    list(call = quote(node_depth(tree, 1, lengths = TRUE)),
         message = paste("the tree has no edge lengths: build it from a phylo object with `edge.length`,",
                         "or pass `edge_length` to tree_index()")),
    list(call = quote(node_depth(tree, c(4, 99))), message = "node 99 is not in the tree"),
    list(call = quote(clade_size(example_edge, 1)),
         message = "`tree` must be a tree index made by tree_index(), not an object of class \"matrix\"")
  )
  expect_dendrokit_errors(cases)
})

test_that("after a pairwise common ancestor outside the tree, the set form still refuses the id", {
  tree <- tree_index(example_edge)
  expect_identical(common_ancestor(tree, 99, 4), 0L)
  expect_error(
    common_ancestor(tree, c(99, 4)),
    "node 99 is not in the tree: an earlier common_ancestor() call added it to the index, above the root",
    fixed = TRUE, class = "dendrokit_error"
  )
  expect_identical(ancestors(tree, 4), c(2L, 1L))
})

test_that("a saved and reloaded index answers the lineage queries after its rebuild", {
  tree <- unserialize(serialize(tree_index(example_edge), NULL))
  expect_identical(clade_size(tree, 1), 3L)
  expect_identical(node_distance(tree, 4, 6), 4L)
})

test_that("children() and parent() agree with phangorn, take labels, and refuse ids outside the tree", {
  skip_if_not_installed("phangorn")
  phy <- random_phylos()$rtree
  tree <- tree_index(phy)
  nodes <- seq_len(length(phy$tip.label) + phy$Nnode)
  root <- length(phy$tip.label) + 1L
  expect_identical(children(tree, nodes), lapply(phangorn::Children(phy, nodes), function(found) as.integer(found)))
  expect_identical(children(tree, root), phangorn::Children(phy, root))
  expect_identical(parent(tree, nodes), replace(phangorn::Ancestors(phy, nodes, "parent"), root, NA_integer_))
  expect_identical(children(tree, phy$node.label[2]), children(tree, root + 1L))
  expect_identical(parent(tree, phy$tip.label[c(5, 1)]), parent(tree, c(5L, 1L)))

  small <- tree_index(example_edge)
  expect_identical(children(small, 4), integer(0))
  expect_identical(children(small, c(2, 3)), list(4:5, 6L))
  expect_identical(parent(small, integer()), integer())
  expect_dendrokit_errors(list(
    list(call = quote(children(small, c(2, 99))), message = "node 99 is not in the tree"),
    list(call = quote(parent(small, 0)), message = "node 0 is not in the tree"),
    list(call = quote(parent(example_edge, 1)),
         message = "`tree` must be a tree index made by tree_index(), not an object of class \"matrix\"")
  ))
  expect_identical(tryCatch(parent(small, 7), dendrokit_error = function(error) error$kind), "node_outside_tree")
})

test_that("in an unchecked index, answers and refusals never depend on the order of the rows", {
  two_parents <- "node 4 cannot be placed: the index is not a tree, as node 4 is the child of more than one edge row"
  clade <- "the clade of node 1 is not a tree: node 4 in it is the child of more than one edge row"
  orders <- list(rbind(c(9, 4), c(1, 4), c(1, 5)), rbind(c(1, 4), c(9, 4), c(1, 5)), rbind(c(1, 5), c(1, 4), c(9, 4)))
  for (edge in orders) {
    tree <- tree_index(edge, root = 1, check = FALSE)
    expect_dendrokit_errors(list(
      list(call = quote(is_ancestor(tree, 1, 4)), message = two_parents),
      list(call = quote(ancestors(tree, 4)), message = two_parents),
      list(call = quote(clade_size(tree, 1)), message = clade)
    ))
    expect_identical(clade_size(tree, 5), 1L)
    expect_identical(is_ancestor(tree, 1, 5), TRUE)
  }
  # A two-parent id deep below: every clade above it is refused.
  ladder <- rbind(cbind(1:15, 2:16), c(20, 16), c(16, 17))
  expect_error(clade_size(tree_index(ladder, root = 1, check = FALSE), 1), "node 16 in it is the child", fixed = TRUE,
               class = "dendrokit_error")
})

test_that("refusals name the real reason, whatever common_ancestor() inserted, and print NA as NA", {
  unreached <- tree_index(rbind(c(1, 2), c(7, 8)), root = 1, check = FALSE)
  for (step in 1:2) {
    expect_error(clade_size(unreached, 8), "node 8 is not in the tree: the root does not reach it", fixed = TRUE,
                 class = "dendrokit_error")
    common_ancestor(unreached, 8, 2)
  }
  expect_error(clade_size(unreached, 99), "node 99 is not in the tree", fixed = TRUE, class = "dendrokit_error")
  common_ancestor(unreached, 99, 2)
  expect_error(clade_size(unreached, 99), "node 99 is not in the tree: an earlier common_ancestor() call added it",
               fixed = TRUE, class = "dendrokit_error")
  tree <- tree_index(example_edge)
  expect_error(ancestors(tree, NA), "node NA is not in the tree", fixed = TRUE, class = "dendrokit_error")
  expect_error(is_ancestor(tree, 1, c(4, NA)), "node NA is not in the tree", fixed = TRUE, class = "dendrokit_error")
})

test_that("distances by length are the sum of the lengths along the path, whatever lies above the pair", {
  infinite_above <- tree_index(rbind(c(1, 2), c(2, 3), c(2, 4)), edge_length = c(Inf, 1, 1))
  tiny_below_huge <- tree_index(ape::read.tree(text = "((A:1e-10,B:3e-10):1e8,C:1);"))
  cases <- list(
    list(call = quote(node_distance(infinite_above, 3, c(3, 4, 2, 1), lengths = TRUE)), answer = c(0, 2, 1, Inf)),
    list(call = quote(node_distance(tiny_below_huge, "A", c("B", "A", "C"), lengths = TRUE)),
         answer = c(4e-10, 0, 1e8 + 1e-10 + 1))
  )
  for (case in cases) expect_identical(eval(case$call), case$answer, label = deparse(case$call))

  # Lengths over 24 orders of magnitude: within a few ulps of the path's sum,
  # added smallest first (which is exact here to about an ulp).
  withr::local_seed(20261217)
  phy <- ape::rtree(300)
  phy$edge.length <- 10^runif(nrow(phy$edge), -12, 12)
  tree <- tree_index(phy)
  a <- sample.int(599, 400, replace = TRUE)
  b <- sample.int(599, 400, replace = TRUE)
  row_of_child <- match(seq_len(599), phy$edge[, 2])
  edges_from_root <- ape::node.depth.edgelength(ape::compute.brlen(phy, 1))
  path_sum <- function(from, to) {
    path <- ape::nodepath(phy, from, to)
    meeting <- path[which.min(edges_from_root[path])]
    sum(sort(phy$edge.length[row_of_child[setdiff(path, meeting)]]))
  }
  expected <- mapply(path_sum, a, b)
  ours <- node_distance(tree, a, b, lengths = TRUE)
  expect_lte(max(abs(ours - expected) / pmax(expected, .Machine$double.xmin)), 4 * .Machine$double.eps)
})

test_that("node_depth() without nodes gives every node of the tree, in id order as ape does", {
  cases <- list(
    list(tree = tree_index(example_edge), depths = c(0L, 1L, 1L, 2L, 2L, 2L)),
    # Ids of any sign and NA: ascending, NA last.
    list(tree = tree_index(rbind(c(10L, -3L), c(10L, 7L), c(7L, NA))), depths = c(1L, 1L, 0L, 2L)),
    list(tree = read_tree(text = "((a,b)x,c)r;"), depths = c(2L, 2L, 1L, 0L, 1L)),
    list(tree = read_tree(text = "a;"), depths = 0L)
  )
  for (case in cases) {
    expect_identical(node_depth(case$tree), case$depths)
  }
  skip_if_not_installed("ape")
  for (phy in random_phylos()) {
    expect_equal(node_depth(tree_index(phy), lengths = TRUE), ape::node.depth.edgelength(phy))
  }
})
