# Runs every ```r block of README.md in a fresh R process against the
# installed package. A block fails on an error, or when it shows output
# (lines starting with "#>") that differs from what it prints. Prints one
# line per block and quits with status 1 if any failed.
#
#   Rscript tools/check-readme-blocks.R [README.md]

arguments <- commandArgs(trailingOnly = TRUE)
readme <- if (length(arguments) > 0) arguments[[1]] else "README.md"
lines <- readLines(readme, encoding = "UTF-8")
starts <- grep("^```r\\s*$", lines)
fences <- grep("^```\\s*$", lines)

# Evaluates the block's expressions one by one, printing visible values as
# the console would; an error ends the process with status 1.
runner <- tempfile(fileext = ".R")
writeLines(c(
  "block <- commandArgs(trailingOnly = TRUE)[[1]]",
  "for (expression in parse(block, keep.source = FALSE)) {",
  "  shown <- withVisible(eval(expression, globalenv()))",
  "  if (shown$visible) print(shown$value)",
  "}"
), runner)

failed <- 0L
for (start in starts) {
  end <- fences[fences > start][1]
  code <- lines[(start + 1L):(end - 1L)]
  expected <- sub("^#> ?", "", grep("^#>", code, value = TRUE))
  block <- tempfile(fileext = ".R")
  writeLines(code, block)
  output <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"), c(shQuote(runner), shQuote(block)),
                                     stdout = TRUE, stderr = TRUE))
  status <- attr(output, "status")
  printed <- sub("\\s+$", "", output)
  problem <- if (!is.null(status) && status != 0) {
    "failed"
  } else if (length(expected) > 0 && !identical(printed, sub("\\s+$", "", expected))) {
    "printed other output than it shows"
  } else {
    ""
  }
  cat(sprintf("%s line %d: %s\n", basename(readme), start, if (problem == "") "ok" else toupper(problem)))
  if (problem != "") {
    failed <- failed + 1L
    cat("  it printed:\n", paste0("    ", output, "\n"), sep = "")
    if (length(expected) > 0) cat("  it shows:\n", paste0("    ", expected, "\n"), sep = "")
  }
}
cat(sprintf("readme blocks: %d run, %d failed\n", length(starts), failed))
quit(status = if (failed > 0) 1 else 0)
