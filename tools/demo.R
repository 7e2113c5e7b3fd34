# What dendrokit answers and how fast: a small tree whose answers can be
# checked by eye, a random tree of 250,000 nodes, and an ape tree when ape is
# installed. Run it with `bash tools/demo.sh`.
library(dendrokit)

# Seconds per call of `expr`, averaged over `calls` calls.
seconds_per_call <- function(expr, calls = 1) {
  expr <- substitute(expr)
  env <- parent.frame()
  elapsed <- system.time(eval(expr, env), gcFirst = TRUE)[["elapsed"]]
  elapsed / calls
}

format_seconds <- function(seconds) {
  if (seconds >= 1) return(sprintf("%.2f s", seconds))
  if (seconds >= 1e-3) return(sprintf("%.2f ms", seconds * 1e3))
  sprintf("%.2f us", seconds * 1e6)
}

heading <- function(text) cat("\n", text, "\n", strrep("-", nchar(text)), "\n", sep = "")

show <- function(label, value) {
  shown <- if (is.list(value)) {
    paste0("list(", paste(vapply(value, function(v) paste(v, collapse = " "), ""), collapse = "; "), ")")
  } else {
    paste(value, collapse = " ")
  }
  cat(sprintf("  %-50s %s\n", label, shown))
}

heading("A small tree")
small_edge <- rbind(
  c(1, 2), c(1, 3),
  c(2, 4), c(2, 5),
  c(3, 6), c(3, 7),
  c(5, 8), c(5, 9)
)
cat("  Edges (parent -> child):", paste(small_edge[, 1], small_edge[, 2], sep = " -> ", collapse = ", "), "\n")
cat("
          1
        /   \\
       2     3
      / \\   / \\
     4   5 6   7
        / \\
       8   9
\n")
small <- tree_index(small_edge)
print(small)
show("common_ancestor(small, 8, 4)", common_ancestor(small, 8, 4))
show("common_ancestor(small, 8, c(9, 7, 5))", common_ancestor(small, 8, c(9, 7, 5)))
show("node_path(small, 8, 6)", node_path(small, 8, 6))
show("node_path(small, 4, c(9, 1))", node_path(small, 4, c(9, 1)))
show("descendants(small, 2)", descendants(small, 2))
show("descendants(small, 2, max_id = 5)", descendants(small, 2, max_id = 5))
show("non_descendants(small, 2)", non_descendants(small, 2))
show("common_ancestor(small, 4, 99)  # 99: no node", common_ancestor(small, 4, 99))
show("node_path(small, 99, 4)  # now known, under 0", node_path(small, 99, 4))

heading("A random tree of 250,000 nodes")
set.seed(20240501)
node_count <- 250000L
# Node k + 1 hangs under a node drawn from the first k; the ids are then
# shuffled, so the root is not 1 and the rows come in no particular order.
parent_rank <- 1L + as.integer(floor(runif(node_count - 1L) * seq_len(node_count - 1L)))
ids <- sample.int(node_count)
big_edge <- cbind(ids[parent_rank], ids[-1])[sample.int(node_count - 1L), ]
build_seconds <- seconds_per_call(for (i in 1:5) big <- tree_index(big_edge), calls = 5)
print(big)
cat(sprintf("  (the root, %d, was inferred from the edge matrix)\n\n", ids[1]))

a <- sample.int(node_count, 3)
b <- sample.int(node_count, 3)
for (i in 1:3) {
  show(sprintf("common_ancestor(big, %d, %d)", a[i], b[i]), common_ancestor(big, a[i], b[i]))
  show(sprintf("node_path(big, %d, %d)", a[i], b[i]), node_path(big, a[i], b[i]))
}
# The root's first child heads a large part of the tree.
hub <- ids[2]
show(sprintf("length(descendants(big, %d))", hub), length(descendants(big, hub)))
show(sprintf("head(descendants(big, %d))", hub), head(descendants(big, hub)))
show(sprintf("length(non_descendants(big, %d))", hub), length(non_descendants(big, hub)))

heading("Timings on the random tree")
pair_count <- 20000L
from <- sample.int(node_count, pair_count, replace = TRUE)
to <- sample.int(node_count, pair_count, replace = TRUE)
starts <- sample.int(node_count, 2000L)
timings <- c(
  "tree_index() (build)" = build_seconds,
  # The first batch large for its tree also ranks the tree; the second
  # call of the same batch shows the query alone.
  "common_ancestor(), per pair, 1st call *" = seconds_per_call(common_ancestor(big, from, to), pair_count),
  "common_ancestor(), per pair, 2nd call" = seconds_per_call(common_ancestor(big, from, to), pair_count),
  "node_path(), per pair" = seconds_per_call(node_path(big, from, to), pair_count),
  "descendants() of a random node" = seconds_per_call(for (s in starts) descendants(big, s), length(starts)),
  "non_descendants() of a random node" = seconds_per_call(for (s in starts[1:200]) non_descendants(big, s), 200)
)
for (label in names(timings)) cat(sprintf("  %-40s %s\n", label, format_seconds(timings[[label]])))
cat("  (queries: averages over 20,000 pairs, 2,000 and 200 start nodes)\n")
cat("  * includes ranking the tree once: the first batch of pairs that is large for its tree\n",
    "   (pairs x 256 >= nodes) ranks it (about 20 bytes per node, kept with the index); later\n",
    "   calls, node_path() here included, only read that ranking.\n", sep = "")

if (requireNamespace("ape", quietly = TRUE)) {
  heading("An ape tree: ape::rtree(10000)")
  set.seed(7)
  phylo <- ape::rtree(10000)
  from_ape <- tree_index(phylo)
  print(from_ape)
  tips <- c(17, 4242)
  show("common_ancestor(from_ape, 17, 4242)", common_ancestor(from_ape, tips[1], tips[2]))
  show("ape::getMRCA(phylo, c(17, 4242))", ape::getMRCA(phylo, tips))
  show("node_path(from_ape, 17, 4242)", node_path(from_ape, tips[1], tips[2]))
  show("ape::nodepath(phylo, 17, 4242)", ape::nodepath(phylo, tips[1], tips[2]))
  tip_count <- length(phylo$tip.label)
  clade <- ape::getMRCA(phylo, tips)
  show("tips under it, dendrokit", length(descendants(from_ape, clade, max_id = tip_count)))
  show("tips under it, ape::extract.clade", length(ape::extract.clade(phylo, clade)$tip.label))
  cat(sprintf(
    "\n  common ancestor of two tips, per call: dendrokit %s, ape::getMRCA %s\n",
    format_seconds(seconds_per_call(for (i in 1:2000) common_ancestor(from_ape, tips[1], tips[2]), 2000)),
    format_seconds(seconds_per_call(for (i in 1:200) ape::getMRCA(phylo, tips), 200))
  ))
} else {
  cat("\n(ape is not installed: the part that builds from ape::rtree() is skipped)\n")
}

if (requireNamespace("ape", quietly = TRUE)) {
  heading("Lineage queries by label: ape::rtree(2000) with node labels")
  set.seed(11)
  labelled <- ape::rtree(2000)
  labelled$node.label <- paste0("node", seq_len(labelled$Nnode))
  tree <- tree_index(labelled)
  tips <- c("t1", "t25", "t300")
  show('common_ancestor(tree, c("t1", "t25", "t300"))', common_ancestor(tree, tips))
  show('ape::getMRCA(labelled, c("t1", "t25", "t300"))', ape::getMRCA(labelled, tips))
  show('node_label(tree, common_ancestor(tree, tips))', node_label(tree, common_ancestor(tree, tips)))
  show('common_ancestor(tree, list(a = c("t1", "t25"), b = "t300"))',
       common_ancestor(tree, list(a = c("t1", "t25"), b = "t300")))
  show('is_ancestor(tree, "node1", tips)  # node1: the root', is_ancestor(tree, "node1", tips))
  show('is_ancestor(tree, "t1", "node1")', is_ancestor(tree, "t1", "node1"))
  show('ancestors(tree, "t25")', ancestors(tree, "t25"))
  show('node_label(tree, ancestors(tree, "t25"))', node_label(tree, ancestors(tree, "t25")))
  show('clade_size(tree, c("node1", "node2", "t1"))', clade_size(tree, c("node1", "node2", "t1")))
  show('clade_size(tree, "node2", tips_only = FALSE)', clade_size(tree, "node2", tips_only = FALSE))
  show('node_distance(tree, "t1", c("t25", "t300"))', node_distance(tree, "t1", c("t25", "t300")))
  show('node_distance(tree, "t1", "t25", lengths = TRUE)', round(node_distance(tree, "t1", "t25", lengths = TRUE), 6))
  show('ape::cophenetic.phylo(labelled)["t1", "t25"]', round(ape::cophenetic.phylo(labelled)["t1", "t25"], 6))
  show('try(is_ancestor(tree, "no such tip", "t1"))',
       tryCatch(is_ancestor(tree, "no such tip", "t1"), error = conditionMessage))
  show('try(ancestors(tree, 99999))', tryCatch(ancestors(tree, 99999), error = conditionMessage))
}
