# Times dendrokit's index build and its four queries on large trees, next to
# R's match() on the same edge matrix and the cheapest call through the same
# frame, and next to the phylogenetics packages that are installed; prints
# a markdown table on standard output and its progress on standard error.
#
#   Rscript bench/benchmark.R [--quick]
#
# dendrokit must be installed where R finds it (bench/run.sh does that).

quick <- "--quick" %in% commandArgs(trailingOnly = TRUE)
bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
for (file in c("trees.R", "measure.R", "peers.R", "report.R", "batch.R", "ancestry.R", "wrappers.R", "open_tree_stand_in.R", "read_write.R", "pruning.R")) source(file.path(bench_dir, file))
run_started <- Sys.time()
others_busy_at_start <- machine_busy_seconds() - own_busy_seconds()

seed <- 20250101L
calls_per_query <- 1000L
# seconds: a peer is skipped past the first on one call; each peer cell
# gets about the second
peer_call_limit <- if (quick) 1 else 3
peer_budget <- if (quick) 1 else 2

routines <- list(
  build = dendrokit:::`_dendrokit_rcpp_buildTree`,
  mrca = dendrokit:::`_dendrokit_rcpp_getMRCA`,
  nodepath = dendrokit:::`_dendrokit_rcpp_nodepathFast`,
  descendants = dendrokit:::`_dendrokit_rcpp_getDescendantsFast`,
  non_descendants = dendrokit:::`_dendrokit_rcpp_getNonDescendantsFast`
)
queries <- c("mrca", "nodepath", "descendants", "non_descendants")
operation_labels <- c(
  build = "build index", memory = "index memory", mrca = "MRCA of 2 random tips",
  nodepath = "node path between 2 random tips", descendants = "descendants of a random node",
  non_descendants = "non-descendants of a random node"
)
heap_bytes <- load_heap_meter(file.path(bench_dir, "mallinfo.c"))

progress <- function(...) message(format(Sys.time(), "%H:%M:%S "), ...)

target <- function(limit, unit) list(limit = limit, text = paste0("<= ", limit, unit))

# The goals the code is tuned against, on the trees they were set for.
targets_for <- function(kind, n) {
  if (kind == "random" && n == 1e5) {
    return(list(mrca = target(1.3, "x"), nodepath = target(1.5, "x"), descendants = target(1.5, "x")))
  }
  if (kind == "random" && n == 1e6) return(list(build = target(1.5, "x"), memory = target(24, " B")))
  if (kind == "sparse ids" && n == 1e6) return(list(build = target(4, "x"), memory = target(64, " B")))
  list()
}

# The trees in the order of the table: the random ones by size, the
# largest random one relabelled with sparse ids, then the caterpillar.
tree_plan <- function() {
  random_sizes <- if (quick) c(1e3, 1e4, 1e5) else c(1e4, 1e5, 1e6)
  c(lapply(random_sizes, function(n) list(kind = "random", n = n)),
    list(list(kind = "sparse ids", n = max(random_sizes)),
         list(kind = "caterpillar", n = if (quick) 1e5 else 1e6)))
}

# Makes one tree of the plan (the same one every time it is asked for),
# with what the measurements need to know of it. `relabel` maps the dense
# ids 1..2n - 1 to the tree's own.
make_tree <- function(step) {
  kind <- step$kind
  # Integer, so that every id and bound reaches the routines as an integer:
  # a double would be coerced on each call, and that would be timed too.
  n <- as.integer(step$n)
  name <- sprintf("%s %s", kind, format(n, big.mark = ",", scientific = FALSE))
  progress("generating ", name)
  if (kind == "caterpillar") {
    edge <- caterpillar_edges(n)
  } else {
    set.seed(seed + n)
    edge <- random_tree_edges(n)
  }
  check_tree_edges(edge, n)
  depth <- node_depths(edge, n)
  tree <- list(
    name = name, kind = kind, n = n, nodes = 2L * n - 1L, edge = edge,
    relabel = identity, max_id = 2L * n - 1L, root = n + 1L,
    tip_depth_total = sum(as.numeric(depth[seq_len(n)])), max_depth = max(depth),
    targets = targets_for(kind, n)
  )
  if (kind == "sparse ids") {
    set.seed(seed + n + 2L)
    sparse <- relabel_sparse(edge, n)
    tree$edge <- sparse$edge
    tree$relabel <- function(x) sparse$ids[x]
    tree$max_id <- max(sparse$ids)
    tree$root <- sparse$ids[n + 1L]
  }
  tree
}

describe_tree <- function(tree) {
  count <- function(x) format(x, big.mark = ",", scientific = FALSE)
  sprintf("- %s: %s tips, %s nodes, height %s, ids up to %s", tree$name, count(tree$n), count(tree$nodes),
          count(tree$max_depth), count(tree$max_id))
}

# Arguments drawn once per tree, in dense ids, so that a tree and its
# relabelled copy get the same nodes: the two ids of each call, by query.
draw_arguments <- function(tree) {
  set.seed(seed + tree$n + 1L)
  tip1 <- sample.int(tree$n, calls_per_query, replace = TRUE)
  tip2 <- sample.int(tree$n, calls_per_query, replace = TRUE)
  node <- sample.int(tree$nodes, calls_per_query, replace = TRUE)
  max_id <- rep(tree$max_id, calls_per_query)
  list(mrca = list(tip1, tip2), nodepath = list(tip1, tip2),
       descendants = list(node, max_id), non_descendants = list(node, max_id))
}

# Calls per timed batch, fixed for each tree and query so that every run
# times the same arguments: all of them where a call walks a few levels,
# fewer where it walks the whole tree (any query on the caterpillar, every
# non-descendant query).
calls_per_batch <- function(tree, query) {
  if (query != "non_descendants" && tree$kind != "caterpillar") return(calls_per_query)
  as.integer(min(calls_per_query, max(10, 2e7 %/% tree$nodes)))
}

# Seconds per call of `routine` over the drawn arguments, and of the
# reference: the MRCA of each of `tips` with itself.
time_query <- function(routine, handle, first, second, calls, tips) {
  batch <- seq_len(calls)
  seconds_per_call(list(
    query = function() call_routine_over(routine, handle, first[batch], second[batch]),
    reference = function() call_routine_over(routines$mrca, handle, tips, tips)
  ), c(calls, length(tips)))
}

table_row <- function(tree, operation, dendrokit, reference = "-", ratio = "-", target = "") {
  data.frame(tree = tree$name, operation = operation_labels[[operation]], dendrokit = dendrokit,
             reference = reference, ratio = ratio, target = target, stringsAsFactors = FALSE)
}

# dendrokit's rows for one tree.
measure_dendrokit <- function(tree) {
  progress("timing dendrokit on ", tree$name)
  edge <- tree$edge
  root <- tree$root
  build <- seconds_per_call(list(
    build = function() .Call(routines$build, edge, root),
    match = function() match(edge[, 2L], edge[, 1L])
  ), 1L)
  bytes_per_node <- heap_bytes_kept(heap_bytes, function() .Call(routines$build, edge, root)) / tree$nodes
  rows <- list(
    table_row(tree, "build", format_seconds(build[["build"]]), format_seconds(build[["match"]]),
              format_ratio(ratio_of(build)), format_target(tree$targets$build, ratio_of(build))),
    table_row(tree, "memory", sprintf("%.1f B/node", bytes_per_node),
              target = format_target(tree$targets$memory, bytes_per_node))
  )

  arguments <- draw_arguments(tree)
  handle <- .Call(routines$build, edge, root)
  tips <- tree$relabel(arguments$mrca[[1L]])
  for (query in queries) {
    if (query == "non_descendants" && tree$kind == "sparse ids") {
      rows[[length(rows) + 1L]] <- table_row(tree, query, "n/a")
      next
    }
    first <- tree$relabel(arguments[[query]][[1L]])
    second <- arguments[[query]][[2L]]
    if (query %in% c("mrca", "nodepath")) second <- tree$relabel(second)
    seconds <- time_query(routines[[query]], handle, first, second, calls_per_batch(tree, query), tips)
    ratio <- ratio_of(seconds)
    rows[[length(rows) + 1L]] <- table_row(tree, query, format_seconds(seconds[["query"]]),
                                           format_seconds(seconds[["reference"]]), format_ratio(ratio),
                                           format_target(tree$targets[[query]], ratio))
  }
  do.call(rbind, rows)
}

# The peers' columns for one tree, one row per row of dendrokit's. They
# take dense ids only: their cells for the relabelled tree say so.
measure_peers <- function(step, installed_peers) {
  operations <- c("build", "memory", queries)
  cells <- matrix("-", length(operations), length(peer_packages), dimnames = list(operations, peer_packages))
  dense <- step$kind != "sparse ids"
  if (dense) {
    tree <- make_tree(step)
    arguments <- draw_arguments(tree)
  }
  phy <- NULL
  for (query in queries) {
    for (package in names(peer_calls[[query]])) {
      cells[query, package] <- if (!dense) {
        "n/a"
      } else if (!package %in% installed_peers) {
        "not installed"
      } else if (package == "ape" && query == "nodepath" && tree$tip_depth_total > nodepath_table_limit) {
        sprintf("skipped (%.0e-id table)", tree$tip_depth_total)
      } else {
        if (is.null(phy)) {
          phy <- as_phylo(tree$edge, tree$n)
          if ("ape" %in% installed_peers) check_cladewise_order(phy)
        }
        progress("  ", package, " ", query)
        format_peer(time_peer(peer_calls[[query]][[package]], phy, arguments[[query]][[1L]],
                              arguments[[query]][[2L]], call_limit = peer_call_limit, budget = peer_budget))
      }
    }
  }
  as.data.frame(cells, stringsAsFactors = FALSE)
}

plan <- tree_plan()
tree_lines <- character(0)
dendrokit_rows <- list()
for (step in plan) {
  tree <- make_tree(step)
  tree_lines <- c(tree_lines, describe_tree(tree))
  dendrokit_rows[[length(dendrokit_rows) + 1L]] <- measure_dendrokit(tree)
}

# The peers come after all of dendrokit's timings, so that their namespaces
# and objects do not weigh on the garbage collections timed there.
installed_peers <- peer_packages[vapply(peer_packages, requireNamespace, logical(1), quietly = TRUE)]
peer_columns <- list()
for (step in plan) {
  progress("timing the peers on ", step$kind, " ", format(step$n, big.mark = ",", scientific = FALSE))
  peer_columns[[length(peer_columns) + 1L]] <- measure_peers(step, installed_peers)
}
results <- cbind(do.call(rbind, dendrokit_rows), do.call(rbind, peer_columns))

# Timed at the level of the functions users call, each against what users
# would otherwise run.
user_level_rows <- rbind(measure_batch(quick), measure_wrappers(quick))
lineage_lines <- measure_lineage(quick)
read_write_lines <- measure_read_write(quick)
pruning_lines <- measure_pruning(quick)

elapsed <- as.numeric(difftime(Sys.time(), run_started, units = "secs"))
other_load <- (machine_busy_seconds() - own_busy_seconds() - others_busy_at_start) / elapsed
peer_versions <- vapply(peer_packages, function(package) {
  if (package %in% installed_peers) paste(package, packageVersion(package)) else paste(package, "not installed")
}, character(1))

cat(sep = "\n",
  sprintf("# dendrokit benchmark%s", if (quick) " (quick)" else ""),
  "",
  sprintf("- date: %s", format(run_started, "%Y-%m-%d %H:%M %Z")),
  sprintf("- dendrokit %s (revision %s, compiled with %s), %s", packageVersion("dendrokit"),
          Sys.getenv("DENDROKIT_REVISION", "unknown"), Sys.getenv("DENDROKIT_COMPILER_FLAGS", "unknown"),
          R.version.string),
  sprintf("- machine: %d cores (nproc), %s", parallel::detectCores(), cpu_model()),
  sprintf("- other processes kept %.2f cores busy on average during the run%s", other_load,
          if (other_load > 0.2) ": times are inflated and noisy, run again on a quiet machine" else ""),
  sprintf("- peers: %s", paste(peer_versions, collapse = ", ")),
  sprintf("- seed %d; a time per call is the median over repeated batches of calls with different drawn arguments (%d per batch, fewer where a call walks the whole tree)",
          seed, calls_per_query),
  "",
  tree_lines,
  "",
  markdown_table(results),
  "",
  "reference: `match(edge[,2], edge[,1])` for the build; for the queries, an MRCA of two equal ids through the same `.Call` loop (it touches no index).",
  "ratio: dendrokit / reference. index memory: heap bytes (mallinfo2 uordblks + hblkhd) kept by one build, per distinct node.",
  "descendant queries use max_id = the largest id of the tree. Peers get the same arguments on the same tree as a `phylo` object (dense ids only: n/a on the relabelled tree);",
  "a cell with a call count timed only that many of the drawn arguments; 'skipped' marks a peer that spent longer than the limit on one call, or whose ape::nodepath() root-to-tip table would be too large.",
  "",
  "## At the level of the functions users call",
  "",
  markdown_table(user_level_rows),
  "",
  "ratio: dendrokit / the time it is compared with; each pair of times is taken in alternating rounds and the ratio is the median of the ratios within a round.",
  "",
  lineage_lines,
  "",
  read_write_lines,
  "",
  pruning_lines,
  "",
  sprintf("total run time: %.0f s", elapsed)
)

source(file.path(bench_dir, "order.R"))
