# Formatting of the benchmark's markdown report.

# Three significant digits in the largest unit that keeps the value >= 1.
format_seconds <- function(seconds) {
  seconds <- signif(seconds, 3L)
  units <- c(s = 1, ms = 1e-3, "\u00b5s" = 1e-6, ns = 1e-9)
  unit <- names(units)[which(seconds >= units)[1L]]
  if (is.na(unit)) unit <- "ns"
  value <- seconds / units[[unit]]
  digits <- if (value >= 100) 0L else if (value >= 10) 1L else 2L
  paste(formatC(value, digits = digits, format = "f"), unit)
}

format_ratio <- function(ratio) sprintf("%.2fx", ratio)

# "met" or "MISSED" after the target, when the row has one.
format_target <- function(target, value) {
  if (is.null(target)) return("")
  paste(target$text, if (value <= target$limit) "met" else "MISSED")
}

# A peer's cell from what time_peer() returned.
format_peer <- function(timed) {
  if (!is.null(timed$reason)) return(timed$reason)
  cell <- format_seconds(timed$value)
  if (timed$calls < 100L) cell <- sprintf("%s (%d call%s)", cell, timed$calls, if (timed$calls == 1L) "" else "s")
  cell
}

markdown_table <- function(rows) {
  header <- names(rows)
  lines <- c(paste("|", paste(header, collapse = " | "), "|"),
             paste("|", paste(rep("---", length(header)), collapse = " | "), "|"))
  body <- apply(as.matrix(rows), 1L, function(row) paste("|", paste(row, collapse = " | "), "|"))
  c(lines, body)
}

cpu_model <- function() {
  info <- tryCatch(readLines("/proc/cpuinfo"), error = function(e) character(0))
  model <- sub(".*:\\s*", "", grep("^model name", info, value = TRUE))
  if (length(model) == 0L) "unknown" else model[1L]
}

# CPU seconds that the whole machine has spent busy since it booted.
machine_busy_seconds <- function() {
  ticks <- as.numeric(strsplit(readLines("/proc/stat", n = 1L), " +")[[1L]][-1L])
  # user, nice, system, irq, softirq, steal; /proc/stat counts in 1/100 s
  sum(ticks[c(1:3, 6:8)]) / 100
}

# CPU seconds spent by this R process and the processes it waited for.
own_busy_seconds <- function() {
  sum(proc.time()[c("user.self", "sys.self", "user.child", "sys.child")], na.rm = TRUE)
}
