# The general-purpose phylogenetics packages that answer the same questions,
# and how their calls are timed. Each peer call gets the tree as a `phylo`
# object and the same drawn arguments as dendrokit's call.

peer_packages <- c("ape", "phangorn", "phytools", "castor")

# For each operation, the peer functions that answer it, by package.
peer_calls <- list(
  mrca = list(
    ape = function(phy, tip1, tip2) ape::getMRCA(phy, c(tip1, tip2)),
    castor = function(phy, tip1, tip2) castor::get_pairwise_mrcas(phy, tip1, tip2)
  ),
  nodepath = list(
    ape = function(phy, from, to) ape::nodepath(phy, from, to)
  ),
  descendants = list(
    phangorn = function(phy, node, max_id) phangorn::Descendants(phy, node, "all"),
    phytools = function(phy, node, max_id) phytools::getDescendants(phy, node)
  ),
  non_descendants = list()
)

# ape::nodepath() first lists the path from the root to every tip; above
# this many ids in that list it is not called at all, as the list alone
# would take gigabytes.
nodepath_table_limit <- 5e7

# Runs `f` in a forked copy of this R process, which is killed after
# `seconds`: peers spend their time in C code too, which no time limit in
# this process could stop. Returns list(value = f's result) or
# list(reason = why there is none).
run_in_child <- function(f, seconds) {
  job <- parallel::mcparallel(f(), silent = TRUE)
  collected <- parallel::mccollect(job, wait = FALSE, timeout = seconds)
  if (is.null(collected)) {
    tools::pskill(job$pid, tools::SIGKILL)
    # reaps the killed process, which of course sent nothing
    suppressWarnings(parallel::mccollect(job))
    return(list(reason = "time limit"))
  }
  value <- collected[[1L]]
  if (inherits(value, "try-error")) return(list(reason = failure_reason(conditionMessage(attr(value, "condition")))))
  list(value = value)
}

# A peer's error, short enough for a table cell.
failure_reason <- function(message) {
  if (grepl("C stack|nested too deeply|infinite recursion", message)) return("failed (recursion too deep)")
  message <- gsub("\\s+", " ", message)
  if (nchar(message) > 40L) message <- paste0(substr(message, 1L, 40L), "...")
  sprintf("failed (%s)", message)
}

# One peer's cell: list(value = seconds per call, calls = batch size), or
# list(reason = why it has none). The batch is as many of the drawn
# arguments as the first quarter of `budget` gets through, one call after
# another, in a forked process; a peer that spends more than `call_limit`
# seconds on one call there is skipped. The batch is then timed here, where
# it is known to finish.
time_peer <- function(call_peer, phy, first, second, call_limit, budget) {
  sizing <- run_in_child(function() {
    started <- bench::hires_time()
    calls <- 0L
    while (calls < length(first) && bench::hires_time() - started < budget / 4) {
      calls <- calls + 1L
      call_peer(phy, first[calls], second[calls])
    }
    calls
  }, budget / 4 + call_limit)
  if (identical(sizing$reason, "time limit")) return(list(reason = sprintf("skipped (> %g s/call)", call_limit)))
  if (!is.null(sizing$reason)) return(sizing)
  calls <- sizing$value
  batch <- seq_len(calls)
  tryCatch({
    seconds <- seconds_per_call(list(function() for (i in batch) call_peer(phy, first[i], second[i])), calls,
                                min_reps = 3L, max_reps = 5L, budget = budget)
    list(value = seconds, calls = calls)
  }, error = function(e) list(reason = failure_reason(conditionMessage(e))))
}
