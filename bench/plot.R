# Draws bench/speed.png from the figures in bench/results/ (see
# bench/results.R): one panel per query, the time per query against the
# number of tips on log-log axes, one line per package. Base graphics only.
#
#   Rscript bench/plot.R
#
# A measuring script adds a panel by writing its rows under a new query
# name; `panel_titles` gives the panels their order and titles, and a query
# it does not list comes last, titled by its name.

bench_dir <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE)[1L])))
source(file.path(bench_dir, "results.R"))

panel_titles <- c(
  mrca = "Common ancestor of two tips",
  descendants = "Descendants of a node",
  distance = "Distance between two tips",
  read = "Reading a Newick file",
  clades = "Clade counts of 1,000 trees",
  rf = "RF distances, all pairs of 200 trees",
  pd = "PD of communities of 20 tips"
)
# What one unit on a panel's time axis is; a query otherwise.
panel_units <- c(
  read = "time per file read, to a tree that answers queries",
  clades = "time per sample of 1,000 trees",
  rf = "time per sample of 200 trees",
  pd = "time per community"
)
# What a panel's tips count; the tips of its one tree otherwise.
panel_tips <- c(clades = "tips in each tree", rf = "tips in each tree")
# Packages without a style of their own are drawn in grey.
package_styles <- list(
  dendrokit = list(col = "#b2182b", lwd = 3, pch = 19, lty = 1),
  ape = list(col = "#2166ac", lwd = 2, pch = 15, lty = 1),
  phangorn = list(col = "#1b7837", lwd = 2, pch = 17, lty = 2),
  castor = list(col = "#e08214", lwd = 2, pch = 18, lty = 4),
  TreeTools = list(col = "#762a83", lwd = 2, pch = 17, lty = 2),
  TreeDist = list(col = "#35978f", lwd = 2, pch = 15, lty = 4),
  picante = list(col = "#8c510a", lwd = 2, pch = 18, lty = 2),
  "dendrokit, Open-Tree stand-in" = list(col = "#b2182b", lwd = 2, pch = 8, lty = 0)
)
other_style <- list(col = "grey40", lwd = 2, pch = 1, lty = 3)
style_of <- function(package) if (is.null(package_styles[[package]])) other_style else package_styles[[package]]

# "10 ns", "1 µs", "100 ms", "1 s" for powers of ten.
format_time <- function(seconds) {
  units <- c(s = 1, ms = 1e-3, "\u00b5s" = 1e-6, ns = 1e-9)
  unit <- vapply(seconds, function(s) names(units)[which(s >= units * 0.999)[1L]], "")
  unit[is.na(unit)] <- "ns"
  paste(format(seconds / units[unit], scientific = FALSE, trim = TRUE, drop0trailing = TRUE), unit)
}
format_tips <- function(tips) format(tips, big.mark = ",", scientific = FALSE, trim = TRUE)

powers_of_ten_within <- function(values) 10^(floor(log10(min(values))):ceiling(log10(max(values))))

draw_panel <- function(rows, title, unit, tips) {
  x_range <- range(rows$tips)
  y_ticks <- powers_of_ten_within(rows$seconds_per_query)
  plot(NA, xlim = x_range * c(0.8, 1.25), ylim = range(y_ticks), log = "xy", axes = FALSE,
       xlab = tips, ylab = "", main = title)
  title(ylab = unit, line = 4.2)
  abline(h = y_ticks, col = "grey90")
  axis(1, at = powers_of_ten_within(x_range), labels = format_tips(powers_of_ten_within(x_range)))
  axis(2, at = y_ticks, labels = format_time(y_ticks), las = 1)
  box()
  for (package in unique(rows$package)) {
    series <- rows[rows$package == package, ]
    series <- series[order(series$tips), ]
    style <- style_of(package)
    lines(series$tips, series$seconds_per_query, col = style$col, lwd = style$lwd, lty = style$lty)
    points(series$tips, series$seconds_per_query, col = style$col, pch = style$pch, cex = 1.3)
  }
}

results <- read_results()
queries <- unique(results$query)
queries <- c(intersect(names(panel_titles), queries), setdiff(queries, names(panel_titles)))
packages <- unique(results$package)
packages <- c(intersect(names(package_styles), packages), setdiff(packages, names(package_styles)))

output <- file.path(bench_dir, "speed.png")
# At most four panels a row.
columns <- min(4L, length(queries))
panel_rows <- ceiling(length(queries) / columns)
height <- 100 + 500 * panel_rows
png(output, width = 450 * columns, height = height, res = 110,
    type = if (capabilities("cairo")) "cairo" else "Xlib")
par(mfrow = c(panel_rows, columns), oma = c(5.5, 0, 2.5, 0), mar = c(4, 5.5, 2.5, 1), mgp = c(2.5, 0.7, 0))
for (query in queries) {
  title <- if (is.na(panel_titles[query])) query else panel_titles[[query]]
  unit <- if (is.na(panel_units[query])) "time per query" else panel_units[[query]]
  tips <- if (is.na(panel_tips[query])) "tips in the tree" else panel_tips[[query]]
  draw_panel(results[results$query == query, ], title, unit, tips)
}
mtext(paste("Time per query, file read or sample against tree size (random trees as ape::rtree() draws them, samples",
            "a few NNI moves away from one; lower is faster)"),
      outer = TRUE, line = 0.8, font = 2)
par(fig = c(0, 1, 0, 1), oma = c(0, 0, 0, 0), mar = c(0, 0, 0, 0), new = TRUE)
plot.new()
styles <- lapply(packages, style_of)
# The legend and the note keep their place in pixels above the bottom.
legend(0.5, 36 / height, xjust = 0.5, yjust = 0.5, legend = packages, horiz = TRUE, bty = "n",
       text.width = max(0.09, strwidth(packages)),
       col = vapply(styles, `[[`, "", "col"), lwd = vapply(styles, `[[`, 0, "lwd"),
       lty = vapply(styles, `[[`, 0, "lty"), pch = vapply(styles, `[[`, 0, "pch"))
text(0.5, 12 / height, cex = 0.8, col = "grey30", paste0(
  "Median of repeated calls on one machine; for the queries, dendrokit's index is built beforehand. A package answers ",
  "a whole vector of queries per call where it can (see bench/README.md), one query per call otherwise.\n",
  "The stand-in has 2.3 million tips and a label on every node, as the Open Tree of Life synthesis has. ",
  "The summaries and diversity measures ran on one core."
))
invisible(dev.off())
message("bench: drew ", output)
