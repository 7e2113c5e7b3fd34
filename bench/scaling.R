# Time per query against tree size, for dendrokit and the peers that answer
# the same query, on random trees of the shape ape::rtree() draws; and the
# time to read such a tree from its Newick file to an object that answers
# queries, with one more point for dendrokit: the Open-Tree-shaped stand-in
# (bench/open_tree_stand_in.R), labels on every node. Writes one row per
# query, package and size to bench/results/scaling.csv, the series that
# bench/plot.R draws.
#
#   Rscript bench/scaling.R [--quick]
#
# dendrokit must be installed where R finds it (bench/run.sh does that);
# every peer is optional. --quick stops at 10,000 tips.

quick <- "--quick" %in% commandArgs(trailingOnly = TRUE)
bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
source(file.path(bench_dir, "trees.R"))
source(file.path(bench_dir, "results.R"))
source(file.path(bench_dir, "open_tree_stand_in.R"))

seed <- 20250101L
sizes <- if (quick) c(1e3, 1e4) else c(1e3, 1e4, 1e5, 1e6)
# Queries asked of the packages that take a whole vector in one call.
batch_size <- 1000L
# Seconds spent per cell at most, past the warm-up call and three timed
# rounds; a package whose warm-up call took longer than `give_up` seconds is
# not timed on larger trees.
budget <- if (quick) 0.3 else 1
give_up <- 20
# ape::dist.nodes() fills a matrix of (2n)^2 distances: not called above this.
dist_nodes_tips <- 2000

progress <- function(...) message(format(Sys.time(), "%H:%M:%S "), ...)

now <- function() as.numeric(Sys.time())

# The median seconds of a call of `run`, after a warm-up call (a peer's
# first call on a tree can take several times longer than the next ones),
# over at least three rounds and until `budget` seconds are spent; over one
# round when the warm-up call alone took longer than the budget.
median_seconds <- function(run) {
  started <- now()
  run()
  min_rounds <- if (now() - started > budget) 1L else 3L
  rounds <- numeric(0)
  started <- now()
  repeat {
    round_start <- now()
    run()
    rounds <- c(rounds, now() - round_start)
    if (length(rounds) >= 50L || (length(rounds) >= min_rounds && now() - started > budget)) break
  }
  stats::median(rounds)
}

# How each package answers each query, as a function of the tree (the
# index, the phylo object) and the drawn arguments, returning the number of
# queries one call answers (NA: not timed on this tree). A package takes the
# whole batch where it has a vectorised call, and the i-th pair otherwise.
contenders <- list(
  mrca = list(
    dendrokit = function(tree, phy, a, b, node, i) {
      dendrokit::common_ancestor(tree, a, b)
      length(a)
    },
    ape = function(tree, phy, a, b, node, i) {
      ape::getMRCA(phy, c(a[i], b[i]))
      1L
    },
    phangorn = function(tree, phy, a, b, node, i) {
      phangorn::mrca.phylo(phy, c(a[i], b[i]))
      1L
    },
    castor = function(tree, phy, a, b, node, i) {
      castor::get_pairwise_mrcas(phy, a, b)
      length(a)
    }
  ),
  descendants = list(
    dendrokit = function(tree, phy, a, b, node, i) {
      dendrokit::descendants(tree, node)
      length(node)
    },
    phangorn = function(tree, phy, a, b, node, i) {
      phangorn::Descendants(phy, node, type = "all")
      length(node)
    }
  ),
  # From the file that ape::write.tree() wrote of the tree (`tree_file`) to
  # an object that answers queries: a tree index, or castor's phylo.
  read = list(
    dendrokit = function(tree, phy, a, b, node, i) {
      dendrokit::read_tree(tree_file)
      1L
    },
    ape = function(tree, phy, a, b, node, i) {
      dendrokit::tree_index(ape::read.tree(tree_file))
      1L
    },
    castor = function(tree, phy, a, b, node, i) {
      castor::read_tree(file = tree_file)
      1L
    }
  ),
  distance = list(
    dendrokit = function(tree, phy, a, b, node, i) {
      dendrokit::node_distance(tree, a, b, lengths = TRUE)
      length(a)
    },
    ape = function(tree, phy, a, b, node, i) {
      if (length(phy$tip.label) > dist_nodes_tips) return(NA_integer_)
      ape::dist.nodes(phy)[a[i], b[i]]
      1L
    },
    castor = function(tree, phy, a, b, node, i) {
      castor::get_pairwise_distances(phy, a, b)
      length(a)
    }
  )
)

installed <- function(package) package == "dendrokit" || requireNamespace(package, quietly = TRUE)

rows <- list()
given_up <- character(0)
for (n in as.integer(sizes)) {
  progress("random tree of ", format(n, big.mark = ",", scientific = FALSE), " tips")
  set.seed(seed + n)
  phy <- as_phylo(random_tree_edges(n), n)
  phy$edge.length <- stats::runif(nrow(phy$edge))
  tree <- dendrokit::tree_index(phy)
  tree_file <- tempfile(fileext = ".tre")
  ape::write.tree(phy, tree_file)
  a <- sample.int(n, batch_size, replace = TRUE)
  b <- sample.int(n, batch_size, replace = TRUE)
  node <- sample.int(2L * n - 1L, batch_size %/% 10L, replace = TRUE)
  for (query in names(contenders)) {
    for (package in names(contenders[[query]])) {
      key <- paste(query, package)
      if (key %in% given_up || !installed(package)) next
      answer <- contenders[[query]][[package]]
      # A package that answers one query per call takes the next pair at
      # each call, so that it does not answer the same pair again and again.
      turn <- 0L
      run <- function() {
        turn <<- turn %% batch_size + 1L
        answer(tree, phy, a, b, node, turn)
      }
      queries <- run()
      if (is.na(queries)) next
      progress("  ", key)
      seconds <- median_seconds(run)
      if (seconds > give_up) given_up <- c(given_up, key)
      rows[[length(rows) + 1L]] <- data.frame(
        query = query, package = package, tips = n, seconds_per_query = seconds / queries,
        queries_per_call = queries, stringsAsFactors = FALSE
      )
    }
  }
  unlink(tree_file)
}

stand_in_tips <- open_tree_tips(quick)
progress("read: the Open-Tree-shaped stand-in, ", format(stand_in_tips, big.mark = ","), " tips")
tree_file <- tempfile(fileext = ".tre")
write_open_tree_stand_in(tree_file, stand_in_tips, seed)
rows[[length(rows) + 1L]] <- data.frame(
  query = "read", package = "dendrokit, Open-Tree stand-in", tips = stand_in_tips,
  seconds_per_query = median_seconds(function() dendrokit::read_tree(tree_file)), queries_per_call = 1L, stringsAsFactors = FALSE
)
unlink(tree_file)

write_results(do.call(rbind, rows), "scaling")
