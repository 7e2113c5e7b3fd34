#' Read trees from Newick or Nexus text
#'
#' Reads a file or text of trees in Newick format, or a Nexus file's TREES
#' block, straight into tree indexes: the text is parsed natively in one
#' pass, and every query, and labels, work on the result at once.
#'
#' @section Numbering:
#' Ids are those that [ape::read.tree()] gives: the tips 1 to n in the
#' order they appear, the root n + 1, the other inner nodes in the order
#' their `(` opens; the edge rows are in ape's order too. So
#' `as_phylo(read_tree(text = x))` has the `edge`, `tip.label`,
#' `node.label`, `Nnode`, `root.edge` and `edge.length` that
#' `ape::read.tree(text = x)` gives, `NaN` standing for an edge without a
#' length.
#'
#' @section Grammar:
#' Blanks (spaces, tabs, newlines) may stand between any tokens. Labels are
#' unquoted, or single-quoted with `''` for a quote inside; an unquoted
#' label keeps its underscores (as ape does; the Newick convention would
#' read them as spaces), and the blanks inside it are dropped. Bracketed
#' comments may stand anywhere and are dropped, or kept with
#' `comments = TRUE`. A length follows a `:` in any decimal or exponent
#' form, negative ones included; a node may lack one. Inner nodes and the
#' root may have labels (support values too) and lengths; the root's length
#' is the index's `root_edge`. Nodes with one child, such as `((a)b,c);`,
#' and any number of children are read. Each tree ends with `;`, and a
#' text may hold several.
#'
#' A text that starts with `#NEXUS` is read as [ape::read.nexus()] reads
#' it: the trees of its TREES block (`tree NAME = ...;`), named, with the
#' tip labels mapped through its TRANSLATE table; keywords in any case;
#' other blocks are skipped.
#'
#' @section Errors:
#' Text that is not a tree as above is an error of class
#' `"dendrokit_error"` that says what is wrong, with its line, column and
#' byte offset and the text there: unbalanced parentheses, a length that is
#' not a number, an unclosed quote or comment, text after the last `;`, a
#' missing `;`, an empty text, and bytes that no text holds (a binary
#' file). So is a file that does not exist.
#'
#' @section Memory:
#' The text is read whole into memory (decompressed, if compressed); nothing
#' recurses, so a tree as deep as it has nodes reads too. The labels stay in
#' native memory as the bytes that were read, one store per tree:
#' `tree$tip_label` and `tree$node_label` are character vectors whose
#' elements become R strings only when they are read: [node_label()] makes
#' those it returns, [write_tree()] none, and [as_phylo()] all of them.
#'
#' @param file A path to a file, plain or compressed with gzip, bzip2 or xz,
#'   or a connection. Ignored when `text` is given.
#' @param text `NULL`, or a character vector read as one text, its elements
#'   joined by newlines.
#' @param comments `TRUE` to keep every bracketed comment (BEAST and NHX
#'   annotations included) in the attribute `"comments"` of each index: a
#'   data frame with the column `node`, the id of the node the comment
#'   follows (the tip or inner node whose label, `(` or `)` came last before
#'   it; the root for a comment before the tree), and `comment`, the text
#'   inside the brackets.
#' @return A tree index (see [tree_index()]), or for a text of several
#'   trees a list of them, named by the tree names of a Nexus file. The root
#'   edge's length, if any, is the index's element `root_edge`.
#' @seealso [write_tree()] for the way back, [as_phylo()] for a `phylo`.
#' @export
#' @examples
#' tree <- read_tree(text = "((A:1,B:2)AB:1,C:3)root;")
#' tree
#' common_ancestor(tree, "A", "B")
#' node_label(tree, 1:5)
#'
#' annotated <- read_tree(text = "((a[&h=1]:1,b:1)[&h=3]:1,c:2)[&R];", comments = TRUE)
#' attr(annotated, "comments")
#'
#' file <- tempfile(fileext = ".tre.gz")
#' writeLines("((a,b),c);", gzfile(file))
#' read_tree(file)
read_tree <- function(file, text = NULL, comments = FALSE) {
  call <- sys.call()
  check_flag(comments, "comments", call)
  bytes <- if (is.null(text)) file_bytes(file, call) else text_bytes(text, call)
  trees <- reader_call(.Call(`_dendrokit_rcpp_readTrees`, bytes, comments), call)
  rm(bytes)
  indexes <- lapply(trees, index_of_read_tree)
  if (length(indexes) == 1) indexes[[1]] else indexes
}

text_bytes <- function(text, call) {
  if (!is.character(text)) abort(sprintf("`text` must be a character vector, not %s", describe_type(text)), call)
  charToRaw(enc2native(paste(text, collapse = "\n")))
}

# The bytes of a file, decompressed, or of a connection.
file_bytes <- function(file, call) {
  if (inherits(file, "connection")) return(connection_bytes(file))
  if (!is.character(file) || length(file) != 1 || is.na(file)) {
    abort(sprintf("`file` must be a path or a connection, not %s", describe_type(file)), call)
  }
  path <- path.expand(file)
  if (!file.exists(path) || dir.exists(path)) abort(sprintf("cannot read `file`: there is no file \"%s\"", file), call)
  size <- file.size(path)
  if (is_compressed(readBin(path, "raw", 6L))) {
    connection <- gzfile(path, "rb")
    on.exit(close(connection))
    return(connection_bytes(connection))
  }
  readBin(path, "raw", size)
}

# The magic numbers of gzip, bzip2 and xz, which gzfile() decompresses.
is_compressed <- function(head) {
  starts <- function(magic) length(head) >= length(magic) && all(head[seq_along(magic)] == magic)
  starts(as.raw(c(0x1f, 0x8b))) || starts(charToRaw("BZh")) || starts(as.raw(c(0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00)))
}

connection_bytes <- function(connection) {
  if (!isOpen(connection)) {
    open(connection, "rb")
    on.exit(close(connection))
  }
  if (summary(connection)$text == "text") return(charToRaw(paste(readLines(connection), collapse = "\n")))
  chunks <- list()
  repeat {
    chunk <- readBin(connection, "raw", 2^24)
    if (length(chunk) == 0) break
    chunks[[length(chunks) + 1L]] <- chunk
  }
  if (length(chunks) == 1) chunks[[1]] else unlist(chunks, use.names = FALSE)
}

# One read tree as a tree index, kept as tree_index() keeps a phylo object:
# its edge rows, the root n + 1, tip and node labels, lengths; and its root
# length and comments besides.
index_of_read_tree <- function(tree) {
  root <- length(tree$tip_label) + 1L
  handle <- .Call(`_dendrokit_rcpp_buildTree`, tree$edge, root)
  index <- new_tree_index(handle, tree$edge, root, tree$edge_length, tree$tip_label, tree$node_label)
  index$root_edge <- tree$root_edge
  if (!is.null(tree$comments)) {
    attr(index, "comments") <- data.frame(node = tree$comments$node, comment = tree$comments$comment,
                                          stringsAsFactors = FALSE)
  }
  index
}

# Evaluates a call of a reading or writing routine. Its refusals, of the C++
# class dendrokit::InputError, become "dendrokit_error" conditions with the
# user's call; every other error passes unchanged.
reader_call <- function(routine_call, call) {
  force(call)
  tryCatch(routine_call, `dendrokit::InputError` = function(error) abort(conditionMessage(error), call))
}
