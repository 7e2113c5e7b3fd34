# Clocks for the benchmark: seconds per call as the median of repeated
# batches, the seconds of one evaluation, and the heap bytes that a native
# build keeps.

# Seconds of one evaluation of `run`, after a full garbage collection, so
# that it pays for no garbage made before it.
seconds_of <- function(run) {
  gc(verbose = FALSE)
  started <- bench::hires_time()
  run()
  bench::hires_time() - started
}

# The median seconds of `reps` evaluations of `run`, each timed as above.
median_seconds <- function(run, reps) stats::median(vapply(seq_len(reps), function(i) seconds_of(run), numeric(1)))

# Seconds per call of each batch in `batches` (functions that make
# `calls` calls each), with the ratio of the first to the second (ratio_of).
# The batches run once to warm up, then by turns, at
# least `min_reps` and at most `max_reps` rounds, stopping early once
# `budget` seconds have been spent; each time is the median of its rounds.
# Taking turns puts a time and its reference under the same load. Every
# batch starts after a minor garbage collection, so that it does not pay
# for the garbage of another (a full one would cost more than many
# batches).
seconds_per_call <- function(batches, calls, min_reps = 5L, max_reps = 41L, budget = 2) {
  for (run_batch in batches) run_batch()
  rounds <- list()
  started <- bench::hires_time()
  repeat {
    rounds[[length(rounds) + 1L]] <- vapply(batches, function(run_batch) {
      gc(verbose = FALSE, full = FALSE)
      batch_start <- bench::hires_time()
      run_batch()
      bench::hires_time() - batch_start
    }, numeric(1))
    spent <- bench::hires_time() - started
    if (length(rounds) >= max_reps || (length(rounds) >= min_reps && spent > budget)) break
  }
  per_call <- sweep(do.call(rbind, rounds), 2L, calls, "/")
  seconds <- apply(per_call, 2L, stats::median)
  if (ncol(per_call) < 2L) return(seconds)
  structure(seconds, first_to_second = stats::median(per_call[, 1L] / per_call[, 2L]))
}

# The ratio of the first batch to the second, as the median over rounds of
# the ratio within each round: the machine's speed drifts between rounds
# (other guests on the host), and a ratio taken within one round cancels it.
ratio_of <- function(seconds) attr(seconds, "first_to_second")

# The loop that every per-call timing of a two-argument routine goes
# through, so that all of them pay the same loop and subsetting overhead.
call_routine_over <- function(routine, tree, first, second) {
  for (i in seq_along(first)) .Call(routine, tree, first[i], second[i])
}

# Compiles the mallinfo2() reader into a scratch directory and returns a
# function that reads it.
load_heap_meter <- function(source_file) {
  build_dir <- tempfile("heap_meter")
  dir.create(build_dir)
  file.copy(source_file, build_dir)
  library_file <- file.path(build_dir, paste0("mallinfo", .Platform$dynlib.ext))
  log <- system2(file.path(R.home("bin"), "R"),
                 c("CMD", "SHLIB", "-o", shQuote(library_file), shQuote(file.path(build_dir, basename(source_file)))),
                 stdout = TRUE, stderr = TRUE)
  if (!file.exists(library_file)) stop("could not compile ", source_file, ":\n", paste(log, collapse = "\n"))
  dll <- dyn.load(library_file)
  reader <- getNativeSymbolInfo("heap_bytes_in_use", dll)
  function() .Call(reader)
}

# The heap bytes that one call of `build` leaves in use while its result is
# alive, median of `reps` builds.
heap_bytes_kept <- function(heap_bytes, build, reps = 3L) {
  kept <- vapply(seq_len(reps), function(i) {
    gc(verbose = FALSE)
    before <- heap_bytes()
    # still bound, so alive, through the second reading
    handle <- build()
    heap_bytes() - before
  }, numeric(1))
  stats::median(kept)
}
