# The effect sizes of phylo_diversity(): the null models' means and
# standard deviations of each measure, exact or from draws, and the
# columns picante's ses.*() functions give.

effect_sizes <- function(tree, table, observed, measures, asked, null, runs, seed, edge_length, call) {
  runs <- check_runs(runs, call)
  if (!is.null(seed) && !(is.numeric(seed) && length(seed) == 1 && !is.na(seed))) {
    abort(sprintf("`seed` must be NULL or one number, not %s", shown_value(seed)), call)
  }
  with_seed(seed, {
    columns <- if (null == "uniform") {
      uniform_null(tree, table, measures, asked, runs, edge_length, call)
    } else {
      shuffled_null(tree, table, asked, runs, edge_length, call)
    }
  })
  effects <- lapply(measures, function(measure) effect_columns(measure, observed[[measure]], columns[[measure]], runs))
  do.call(cbind, effects)
}

check_runs <- function(runs, call) {
  if (!is.numeric(runs) || length(runs) != 1 || is.na(runs) || runs < 1 || runs != round(runs) || runs > .Machine$integer.max) {
    abort(sprintf("`runs` must be one whole number of draws, 1 or more, not %s", shown_value(runs)), call)
  }
  as.integer(runs)
}

# Evaluates `code` after set.seed(seed), then puts R's random state back.
with_seed <- function(seed, code) {
  if (is.null(seed)) return(code)
  had_seed <- exists(".Random.seed", globalenv(), inherits = FALSE)
  old_seed <- if (had_seed) get(".Random.seed", globalenv(), inherits = FALSE)
  on.exit(if (had_seed) assign(".Random.seed", old_seed, globalenv()) else rm(".Random.seed", envir = globalenv()))
  set.seed(seed)
  code
}

# For each measure: list(mean, sd) when exact, or a runs x communities
# matrix of drawn values.
uniform_null <- function(tree, table, measures, asked, runs, edge_length, call) {
  richness <- diff(table$starts)
  exact <- c(pd = asked[4], mpd = !asked[5], mntd = FALSE)[measures]
  if (any(richness > tip_count(tree))) abort("a community has more species than the tree has tips", call)
  columns <- list()
  if (any(exact)) {
    sizes <- unique(richness)
    moments <- refusing_call(.Call(`_dendrokit_rcpp_uniformNullMoments`, tree$handle, sizes, tree$edge, edge_length), call)
    which_size <- match(richness, sizes)
    for (measure in measures[exact]) {
      columns[[measure]] <- list(mean = moments[[paste0(measure, "_mean")]][which_size],
                                 sd = moments[[paste0(measure, "_sd")]][which_size])
    }
  }
  drawn <- measures[!exact]
  if (length(drawn) == 0) return(columns)
  flags <- measure_flags(drawn, asked[4], asked[5])
  # Unweighted, communities of one richness share their null values: one
  # set of draws per richness.
  if (!asked[5]) {
    sizes <- unique(richness)
    draws <- null_draws(tree, c(0L, cumsum(sizes)), rep(1, sum(sizes)), flags, runs, edge_length, call)
    for (measure in drawn) columns[[measure]] <- draws[[measure]][, match(richness, sizes), drop = FALSE]
  } else {
    draws <- null_draws(tree, table$starts, table$weights, flags, runs, edge_length, call)
    for (measure in drawn) columns[[measure]] <- draws[[measure]]
  }
  columns
}

null_draws <- function(tree, starts, weights, flags, runs, edge_length, call) {
  refusing_call(.Call(`_dendrokit_rcpp_uniformNullDraws`, tree$handle, as.integer(starts),
                      as.numeric(weights), flags, runs, tree$edge, edge_length), call)
}

# picante's taxa.labels: each run permutes the tips (sample() of all of
# them, as tipShuffle() and taxaShuffle() draw it), the species at tip j
# moving to the tip i whose new label is j's.
shuffled_null <- function(tree, table, asked, runs, edge_length, call) {
  tips <- length(tree$tip_label)
  if (any(table$tips > tips)) abort("`null = \"shuffle\"` needs the tips numbered 1 to their count", call)
  communities <- length(table$starts) - 1L
  columns <- lapply(c(pd = "pd", mpd = "mpd", mntd = "mntd")[asked[1:3]], function(measure) {
    matrix(NA_real_, runs, communities)
  })
  moved <- integer(tips)
  shuffled <- table
  for (run in seq_len(runs)) {
    moved[sample(tips)] <- seq_len(tips)
    shuffled$tips <- moved[table$tips]
    values <- community_measures(tree, shuffled, asked, edge_length, call)
    for (measure in names(columns)) columns[[measure]][run, ] <- values[[measure]]
  }
  columns
}

# The columns of one measure, named as picante names them.
effect_columns <- function(measure, observed, null, runs) {
  name <- function(suffix) paste0(measure, ".", suffix)
  if (!is.matrix(null)) {
    columns <- list(null$mean, null$sd, (observed - null$mean) / null$sd)
    names(columns) <- name(c("rand.mean", "rand.sd", "obs.z"))
    return(as.data.frame(columns))
  }
  mean <- colMeans(null, na.rm = TRUE)
  mean[is.nan(mean)] <- NA
  sd <- apply(null, 2, stats::sd, na.rm = TRUE)
  rank <- vapply(seq_along(observed), function(at) rank(c(observed[at], null[, at]))[1], 1)
  rank[is.na(mean)] <- NA
  columns <- list(mean, sd, rank, (observed - mean) / sd, rank / (runs + 1))
  names(columns) <- name(c("rand.mean", "rand.sd", "obs.rank", "obs.z", "obs.p"))
  as.data.frame(columns)
}
