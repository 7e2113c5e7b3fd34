#     1
#    / \
#   2   3
#  / \   \
# 4   5   6
example_edge <- rbind(c(1L, 2L), c(1L, 3L), c(2L, 4L), c(2L, 5L), c(3L, 6L))

# Every answer of the index about all pairs and subtrees of `ids`.
all_answers <- function(tree, ids) {
  pairs <- expand.grid(from = ids, to = ids)
  list(
    common_ancestor = common_ancestor(tree, pairs$from, pairs$to),
    node_path = node_path(tree, pairs$from, pairs$to),
    descendants = lapply(ids, function(id) descendants(tree, id)),
    non_descendants = lapply(ids, function(id) non_descendants(tree, id))
  )
}

test_that("ids are converted in R: the index, its print-out and its bound agree", {
  # A factor is read as its labels, not its codes: root 1, not 2.
  tree <- tree_index(example_edge, root = factor("1", levels = c("9", "1")))
  expect_output(print(tree), "root 1,", fixed = TRUE)
  expect_identical(node_path(tree, 4, 6), c(4L, 2L, 1L, 3L, 6L))

  same_tree <- list(
    double = example_edge + 0, text = matrix(as.character(example_edge), ncol = 2),
    factor_columns = data.frame(parent = factor(example_edge[, 1]), child = factor(example_edge[, 2]))
  )
  for (edge in same_tree) {
    expect_identical(tree_index(edge)$edge[, 1:2], example_edge)
  }
  expect_identical(tree_index(rbind(c(TRUE, FALSE)))$edge, rbind(c(1L, 0L)))

  # Whatever the build would read as NA or truncate is an error naming the
  # argument and the first bad value.
  refused <- list(
    list(edge = rbind(c(1, 2), c(1, 3e9)), message = "`edge` must hold whole numbers within R's integer range (+/-2147483647); element 4 is 3e+09"),
    list(edge = rbind(c(1, 2.5), c(1, 2.9), c(2, 4)), message = "`edge` must hold whole numbers within R's integer range (+/-2147483647); element 4 is 2.5"),
    list(edge = rbind(c(1, 2), c(1, Inf)), message = "element 4 is Inf"),
    list(edge = rbind(c(1, 2), c(NaN, 3)), message = "element 2 is NaN"),
    list(edge = rbind(c(-2147483648, 1)), message = "element 1 is -2147483648"),
    list(edge = example_edge + 0i, message = "`edge` must hold node ids (whole numbers or labels), not a complex array; its first element is 1+0i"),
    list(edge = matrix(as.raw(1:4), 2), message = "`edge` must hold node ids (whole numbers or labels), not a raw array; its first element is 01"),
    list(edge = data.frame(parent = c(1, 1), child = c(2, 3.5)), message = "`edge$child` must hold whole numbers within R's integer range (+/-2147483647); element 2 is 3.5"),
    list(edge = matrix(c("1", "1", "2", "b"), 2), message = "`edge` holds text that spells no whole number: \"b\"")
  )
  for (case in refused) {
    expect_error(tree_index(case$edge, root = 1), case$message, fixed = TRUE, class = "dendrokit_error")
  }
  root_refused <- list(
    list(root = 1.5, message = "`root` must hold whole numbers within R's integer range (+/-2147483647); element 1 is 1.5"),
    list(root = "a", message = "`root` holds text that spells no whole number: \"a\""),
    list(root = 1:2, message = "`root` must be one node id, not 2"),
    list(root = NULL, message = "`root` must be one node id, not 0"),
    list(root = list(1), message = "`root` must hold node ids (whole numbers or labels), not a list; its first element is 1")
  )
  for (case in root_refused) {
    expect_error(tree_index(example_edge, root = case$root), case$message, fixed = TRUE, class = "dendrokit_error")
  }

  # NA stays an ordinary id, and the id range leaves it out.
  with_na <- tree_index(rbind(c(1, NA), c(1, 2)))
  expect_identical(with_na$max_id, 2L)
  expect_identical(descendants(with_na, 1), c(1L, 2L, NA))
  expect_output(print(with_na), "3 nodes, 2 edges, root 1, ids 1 to 2", fixed = TRUE)
})

test_that("a data frame's first two columns are the parent and child ids", {
  frames <- list(
    plain = data.frame(parent = example_edge[, 1], child = example_edge[, 2]),
    extra_columns = data.frame(from = example_edge[, 1] + 0, to = example_edge[, 2], length = 1.5, name = "x")
  )
  expected <- all_answers(tree_index(example_edge), 1:6)
  for (frame in frames) {
    expect_identical(all_answers(tree_index(frame), 1:6), expected)
  }
  skip_if_not_installed("tibble")
  expect_identical(all_answers(tree_index(tibble::as_tibble(frames$plain)), 1:6), expected)
})

test_that("a phylo object gives the index of its edge matrix and root tips + 1, and keeps its labels", {
  expect_identical(
    all_answers(tree_index(example_phylo), 1:5),
    all_answers(tree_index(example_phylo$edge, root = 4L), 1:5)
  )
  expect_output(print(tree_index(example_phylo, root = 5, check = FALSE)), "root 5,", fixed = TRUE)
  labelled <- example_phylo
  labelled$node.label <- c("root", "t1t2")
  tree <- tree_index(labelled)
  expect_identical(tree$tip_label, c("t1", "t2", "t3"))
  expect_identical(tree$node_label, c("root", "t1t2"))
  expect_null(tree_index(example_phylo)$node_label)
  expect_null(tree_index(example_edge)$tip_label)
  bad_labels <- example_phylo
  bad_labels$node.label <- list("a", "b")
  expect_error(tree_index(bad_labels), "the phylo object's `node.label` must be a character vector, not a list",
               fixed = TRUE, class = "dendrokit_error")
})

test_that("every function that takes a tree index takes a phylo object, indexed for the call", {
  tree <- read_tree(text = "(((a:1,b:2)x:3,c:4)y:5,(d:6,e:7)z:8)r;")
  phylo <- as_phylo(tree)
  uses <- list(
    common_ancestor = function(tree) common_ancestor(tree, "a", c("b", "d")),
    common_ancestor_of_sets = function(tree) common_ancestor(tree, list(c("a", "b"), c("c", "e"))),
    node_path = function(tree) node_path(tree, "a", "e"),
    descendants = function(tree) descendants(tree, "y", tips_only = TRUE),
    non_descendants = function(tree) non_descendants(tree, "y"),
    is_ancestor = function(tree) is_ancestor(tree, "y", c("a", "e")),
    ancestors = function(tree) ancestors(tree, "a"),
    children = function(tree) children(tree, "y"),
    parent = function(tree) parent(tree, c("a", "z")),
    clade_size = function(tree) clade_size(tree, c("x", "r")),
    node_distance = function(tree) node_distance(tree, "a", "e", lengths = TRUE),
    node_depth = function(tree) node_depth(tree, c("a", "z"), lengths = TRUE),
    is_monophyletic = function(tree) is_monophyletic(tree, c("a", "b")),
    node_label = function(tree) node_label(tree, 1:9),
    keep_tips = function(tree) write_tree(keep_tips(tree, c("a", "c", "e"))),
    drop_tips = function(tree) write_tree(drop_tips(tree, "a")),
    extract_clade = function(tree) write_tree(extract_clade(tree, "y")),
    write_tree = function(tree) write_tree(tree, node = "x"),
    as_phylo = function(tree) as_phylo(tree),
    tree_handle = function(tree) typeof(tree_handle(tree))
  )
  for (name in names(uses)) {
    expect_identical(uses[[name]](phylo), uses[[name]](tree), label = name)
  }
  # A phylo object that cannot be indexed is refused as tree_index() refuses it.
  broken <- phylo
  broken$node.label <- "x"
  expect_error(clade_size(broken, 1), "the phylo object's `node.label` must have one label per inner node",
               fixed = TRUE, class = "dendrokit_error")
})

test_that("several trees passed as one are refused with a way out", {
  trees <- read_tree(text = c("((a,b),c);", "((a,c),b);"))
  cases <- list(
    list(call = quote(common_ancestor(trees, "a", "b")),
         message = paste("`tree` must be a tree index made by tree_index(), not an object of class",
                         "\"dendrokit_trees\"; it holds several trees: query one of them, such as `tree[[1]]`")),
    list(call = quote(clade_size(as_phylo(trees), "a")),
         message = "not an object of class \"multiPhylo\"; it holds several trees")
  )
  expect_dendrokit_errors(cases)
})

test_that("a multiPhylo gives a list of indexes named like it, its shared tip labels too", {
  skip_if_not_installed("ape")
  withr::local_seed(20)
  phylos <- ape::rmtree(4, 12)
  names(phylos) <- c("first", "second", "third", "fourth")
  phylos[[3]]$root.edge <- 2
  for (trees in list(phylos, ape::.compressTipLabel(phylos))) {
    indexes <- tree_index(trees)
    expect_s3_class(indexes, "dendrokit_trees")
    expect_identical(names(indexes), names(trees))
    for (i in seq_along(trees)) {
      expect_identical(unclass(as_phylo(indexes[[i]]))[phylo_fields], unclass(trees[[i]])[phylo_fields])
    }
  }
  expect_identical(length(tree_index(phylos[0])), 0L)
  broken <- phylos
  broken[[2]]$node.label <- "x"
  expect_error(tree_index(broken), "tree 2 (\"second\") of the multiPhylo: the phylo object's `node.label`",
               fixed = TRUE, class = "dendrokit_error")
  expect_error(tree_index(unname(broken)), "tree 2 of the multiPhylo: ", fixed = TRUE, class = "dendrokit_error")
  expect_error(tree_index(phylos, root = 13), "leave out `root` and `edge_length`", class = "dendrokit_error")
})

test_that("a phylo object without an edge matrix or tips is an R error", {
  cases <- list(
    list(phylo = structure(list(tip.label = "a"), class = "phylo"),
         message = "the phylo object has no `edge` matrix"),
    list(phylo = structure(list(edge = 1:2, tip.label = "a"), class = "phylo"),
         message = "the phylo object has no `edge` matrix"),
    list(phylo = structure(1:4, class = "phylo"),
         message = "the phylo object has no `edge` matrix"),
    list(phylo = structure(list(edge = example_phylo$edge), class = "phylo"),
         message = "the phylo object has no `tip.label` to count its tips by; pass `root`"),
    list(phylo = structure(list(edge = example_phylo$edge, tip.label = factor(c("a", "b", "c"))), class = "phylo"),
         message = "the phylo object's `tip.label` must be a character vector, not a factor")
  )
  for (case in cases) {
    expect_error(tree_index(case$phylo), case$message, fixed = TRUE, class = "dendrokit_error")
  }
})

test_that("an ape tree is indexed as ape numbers it", {
  skip_if_not_installed("ape")
  withr::local_seed(11)
  phylo <- ape::rtree(40)
  tree <- tree_index(phylo)
  pairs <- subset(expand.grid(from = 1:40, to = c(3L, 17L, 40L)), from != to)
  expect_identical(
    common_ancestor(tree, pairs$from, pairs$to),
    mapply(function(from, to) as.integer(ape::getMRCA(phylo, c(from, to))), pairs$from, pairs$to)
  )
  expect_identical(node_path(tree, pairs$from, pairs$to), mapply(ape::nodepath, pairs$from, pairs$to,
                                                                 MoreArgs = list(phy = phylo), SIMPLIFY = FALSE))
  expect_setequal(descendants(tree, 41L, max_id = 40L), 1:40)
})

test_that("a tree index prints, formats and summarises as its size, root and id range", {
  cases <- list(
    list(tree = tree_index(example_edge),
         output = c("<dendrokit tree index>", "6 nodes, 5 edges, root 1, ids 1 to 6")),
    list(tree = tree_index(rbind(c(100000, 250000)), root = 100000),
         output = c("<dendrokit tree index>", "2 nodes, 1 edge, root 100000, ids 100000 to 250000")),
    list(tree = tree_index(matrix(integer(), ncol = 2), root = -3L),
         output = c("<dendrokit tree index>", "1 node, 0 edges, root -3, ids -3 to -3")),
    list(tree = tree_index(cbind(1L, 2:1002)),
         output = c("<dendrokit tree index>", "1,002 nodes, 1,001 edges, root 1, ids 1 to 1002")),
    # An id between the others that no row names is no node.
    list(tree = tree_index(rbind(c(1, 2), c(1, 4))),
         output = c("<dendrokit tree index>", "3 nodes, 2 edges, root 1, ids 1 to 4"))
  )
  for (case in cases) {
    expect_identical(capture.output(printed <- print(case$tree)), case$output)
    expect_identical(printed, case$tree)
    expect_identical(format(case$tree), case$output)
    expect_identical(capture.output(print(summary(case$tree))), case$output)
    expect_identical(capture.output(str(case$tree)), paste(case$output[1], case$output[2]))
  }

  labelled <- example_phylo
  labelled$node.label <- c("root", "t1t2")
  labelled$edge.length <- c(1, 1, 1, 2)
  expect_identical(format(tree_index(labelled)), c(
    "<dendrokit tree index>", "5 nodes, 4 edges, root 4, ids 1 to 5",
    "with 3 tip labels, 2 node labels and edge lengths"
  ))
  expect_identical(
    unclass(summary(tree_index(labelled))),
    list(nodes = 5, edges = 4L, root = 4L, min_id = 1L, max_id = 5L, tip_labels = 3L, node_labels = 2L,
         edge_lengths = TRUE, root_edge = FALSE)
  )
  labelled$root.edge <- 0.5
  expect_identical(format(tree_index(labelled))[3], "with 3 tip labels, 2 node labels, edge lengths and a root edge")
  expect_identical(format(tree_index(matrix(integer(), ncol = 2), root = NA))[2],
                   "1 node, 0 edges, root NA, ids NA to NA")
  expect_output(str(list(index = tree_index(example_edge))), "$ index:<dendrokit tree index> 6 nodes", fixed = TRUE)
})

test_that("the counts are those of the build, whatever queries insert later", {
  tree <- tree_index(example_edge)
  common_ancestor(tree, 99, 4)
  expect_identical(format(tree)[2], "6 nodes, 5 edges, root 1, ids 1 to 6")
  # Gaps in the ids are no nodes; repeated ids count once.
  expect_identical(format(tree_index(rbind(c(1, 10), c(1, 10), c(10, 4)), check = FALSE))[2],
                   "3 nodes, 3 edges, root 1, ids 1 to 10")
  expect_identical(format(tree_index(rbind(c(5, -3)), root = 7, check = FALSE))[2], "3 nodes, 1 edge, root 7, ids -3 to 7")
})

test_that("tree_handle() gives the native handle and refuses other objects", {
  tree <- tree_index(example_edge)
  handle <- tree_handle(tree)
  expect_identical(typeof(handle), "externalptr")
  expect_identical(.Call(dendrokit:::`_dendrokit_rcpp_getMRCA`, handle, 4L, 6L), 1L)
  not_trees <- list(list(value = handle, class = "externalptr"), list(value = example_edge, class = "matrix"),
                    list(value = NULL, class = "NULL"), list(value = list(), class = "list"))
  for (case in not_trees) {
    expect_error(
      tree_handle(case$value),
      sprintf("`tree` must be a tree index made by tree_index(), not an object of class \"%s\"", case$class),
      fixed = TRUE, class = "dendrokit_error"
    )
  }
})

test_that("a saved and restored index is rebuilt once, without the ids it learnt", {
  tree <- tree_index(example_edge)
  copy <- tree
  expect_identical(common_ancestor(copy, 99, 4), 0L)
  expect_identical(node_path(tree, 99, 4), c(99L, 0L, 1L, 2L, 4L))

  restore <- list(
    serialize = function(x) unserialize(serialize(x, NULL)),
    saveRDS = function(x) {
      file <- tempfile(fileext = ".rds")
      on.exit(unlink(file))
      saveRDS(x, file)
      readRDS(file)
    }
  )
  for (roundtrip in restore) {
    restored <- roundtrip(tree)
    expect_true(identical(restored$handle, methods::new("externalptr")))
    handle <- tree_handle(restored)
    expect_false(identical(handle, methods::new("externalptr")))
    expect_identical(tree_handle(restored), handle)
    expect_identical(all_answers(restored, 1:6), all_answers(tree_index(example_edge), 1:6))
    expect_error(node_path(restored, 99, 4), "Node 'from' (99) not found in tree structure",
                 fixed = TRUE, class = "Rcpp::exception")
  }
})

test_that("tree_index() refuses edge rows that form no tree below the root, naming the first fault", {
  no_tree <- "the edge rows form no tree"
  below <- "the edge rows form no tree below the root"
  cases <- list(
    list(edge = rbind(c(1, 2), c(1, 3), c(2, 4), c(3, 4)), root = 1,
         message = paste0(no_tree, ": node 4 is the child of more than one edge row (rows 3, 4)")),
    list(edge = rbind(c(1, 2), c(1, 2), c(2, 3)), root = 1,
         message = paste0(no_tree, ": node 2 is the child of more than one edge row (rows 1, 2)")),
    list(edge = rbind(c(9, 4), c(1, 4), c(1, 5)), root = 1,
         message = paste0(no_tree, ": node 4 is the child of more than one edge row (rows 1, 2)")),
    list(edge = rbind(c(1, 2), c(7, 8)), root = 1,
         message = paste0(below, ": the root 1 does not reach node 7, the parent of edge row 2")),
    list(edge = rbind(c(1, 2), c(8, 9), c(7, 8), c(7, 6)), root = 1,
         message = paste0(below, ": the root 1 does not reach node 7, the parent of edge rows 3, 4")),
    list(edge = rbind(c(1, 2), c(2, 1)), root = 1,
         message = paste0(below, ": the root 1 is the child of edge row 2"),
         unchecked = "edge matrix has a cycle through node 1, reachable from root 1"),
    list(edge = rbind(c(1, 2), c(5, 6), c(6, 7), c(7, 5)), root = 1,
         message = paste0(no_tree, ": they have a cycle through node 5 (edge rows 2, 3, 4)")),
    list(edge = rbind(c(1, 2), c(1, 3)), root = 5,
         message = paste0(below, ": the root 5 is in no edge row")),
    list(edge = rbind(c(1, 2), c(NA, 3)), root = 1,
         message = paste0(below, ": the root 1 does not reach node NA, the parent of edge row 2"))
  )
  for (case in cases) {
    error <- expect_error(tree_index(case$edge, case$root), case$message, fixed = TRUE, class = "dendrokit_error")
    expect_identical(conditionCall(error), quote(tree_index(case$edge, case$root)))
    # Unchecked, the same rows are indexed as they always were.
    unchecked <- tryCatch(class(tree_index(case$edge, case$root, check = FALSE)), error = conditionMessage)
    expect_identical(unchecked, if (is.null(case$unchecked)) "dendrokit_tree" else case$unchecked)
  }
  phylo <- structure(list(edge = rbind(c(3L, 1L), c(3L, 2L), c(3L, 2L)), tip.label = c("a", "b"), Nnode = 1L),
                     class = "phylo")
  expect_error(tree_index(phylo), "node 2 is the child of more than one edge row (rows 2, 3)", fixed = TRUE,
               class = "dendrokit_error")
  # A tree of the root alone has no rows.
  expect_identical(descendants(tree_index(matrix(integer(), ncol = 2), root = 3), 3), 3L)
  expect_error(tree_index(example_edge, check = NA), "`check` must be TRUE or FALSE", fixed = TRUE,
               class = "dendrokit_error")
})

test_that("tree indexes sent to the workers of a socket cluster answer there as here", {
  skip_on_cran()
  skip_if_not_installed("ape")
  cluster <- tryCatch(parallel::makePSOCKcluster(2), error = function(e) NULL)
  if (is.null(cluster)) skip("parallel could not start socket workers")
  on.exit(parallel::stopCluster(cluster), add = TRUE)
  loaded <- unlist(parallel::clusterEvalQ(cluster, requireNamespace("dendrokit", quietly = TRUE)))
  if (!all(loaded)) skip("the workers cannot load dendrokit")

  withr::local_seed(20261217)
  phylos <- c(lapply(c(50, 200, 1000), ape::rtree), list(ape::di2multi(ape::rtree(300), tol = 0.2)))
  items <- c(
    lapply(phylos, function(phy) list(tree = tree_index(phy), ids = seq_len(max(phy$edge)), tips = phy$tip.label)),
    list(list(tree = tree_index(rbind(c(-7, 40), c(-7, 0), c(0, 123456))), ids = c(-7L, 40L, 0L, 123456L)))
  )
  # Queried here before they are sent: what travels is an index in use, and
  # the workers get it without its native index.
  invisible(lapply(items, function(item) tree_handle(item$tree)))
  answers <- function(item) {
    tree <- item$tree
    ids <- item$ids
    list(
      common_ancestor = dendrokit::common_ancestor(tree, ids, rev(ids)),
      path = dendrokit::node_path(tree, ids[1], ids[length(ids)]),
      tips = dendrokit::descendants(tree, ids, tips_only = TRUE),
      clade_size = dendrokit::clade_size(tree, ids),
      distance = dendrokit::node_distance(tree, ids[1], ids),
      by_label = if (!is.null(item$tips)) dendrokit::common_ancestor(tree, item$tips[1:3])
    )
  }
  environment(answers) <- globalenv()
  expect_identical(parallel::parLapply(cluster, items, answers), lapply(items, answers))
})
