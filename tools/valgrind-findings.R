# Reads the XML report of a memcheck run (the file named as the only
# argument), prints what the package must answer for and quits with status 1
# if there is any: every error that is not a leak, wherever it happens, and
# blocks definitely or indirectly lost that dendrokit.so allocated. R leaves
# "possibly lost" and reachable blocks of its own at exit; those are not ours.
report <- paste(readLines(commandArgs(trailingOnly = TRUE)[1], warn = FALSE), collapse = "\n")

elements <- function(text, tag) {
  found <- regmatches(text, gregexpr(sprintf("(?s)<%1$s>.*?</%1$s>", tag), text, perl = TRUE))[[1]]
  sub(sprintf("(?s)^<%1$s>(.*)</%1$s>$", tag), "\\1", found, perl = TRUE)
}
first <- function(text, tag) {
  found <- elements(text, tag)
  if (length(found) == 0) "" else found[1]
}
unescape <- function(text) {
  text <- gsub("&lt;", "<", text, fixed = TRUE)
  text <- gsub("&gt;", ">", text, fixed = TRUE)
  text <- gsub("&quot;", "\"", text, fixed = TRUE)
  text <- gsub("&apos;", "'", text, fixed = TRUE)
  gsub("&amp;", "&", text, fixed = TRUE)
}

# One line per frame: function, then source line or, without one, the object.
frame_lines <- function(stack) {
  vapply(elements(stack, "frame"), function(frame) {
    place <- if (nzchar(first(frame, "file"))) {
      paste0(first(frame, "file"), ":", first(frame, "line"))
    } else {
      first(frame, "obj")
    }
    sprintf("    %s (%s)", unescape(first(frame, "fn")), place)
  }, "", USE.NAMES = FALSE)
}

ours <- function(error) any(grepl("/dendrokit\\.so$", elements(error, "obj")))

findings <- Filter(function(error) {
  kind <- first(error, "kind")
  !startsWith(kind, "Leak_") ||
    (kind %in% c("Leak_DefinitelyLost", "Leak_IndirectlyLost") && ours(error))
}, elements(report, "error"))

for (error in findings) {
  what <- first(error, "what")
  if (!nzchar(what)) what <- first(first(error, "xwhat"), "text")
  cat(sprintf("%s: %s\n", first(error, "kind"), unescape(what)))
  stacks <- elements(error, "stack")
  notes <- c("", unescape(elements(error, "auxwhat")))
  for (i in seq_along(stacks)) {
    if (i > 1 && i <= length(notes) && nzchar(notes[i])) cat(sprintf("  %s\n", notes[i]))
    cat(frame_lines(stacks[i]), sep = "\n")
  }
}
records <- length(elements(report, "error"))
cat(sprintf("memcheck: %d finding(s) in %d error record(s)\n", length(findings), records))
quit(status = if (length(findings) > 0) 1 else 0)
