#' Write trees as Newick text
#'
#' Writes a tree index, or a list of them one per line, as Newick text that
#' [read_tree()] and [ape::read.tree()] read back. Ids and labels are those
#' of [as_phylo()]: labels are quoted with single quotes where the grammar
#' needs it (a blank, a control character or one of `()[]':;,` inside;
#' a quote is doubled), and a node without a label is written without one.
#' Edge lengths are written in the shortest decimal text that reads back to
#' the same double, so `read_tree(text = write_tree(x))` gives the lengths
#' back bit for bit; `NA` is written `NA`, as ape writes it, and `NaN` (a
#' missing length) is left out. The root's length follows the root when the
#' index has one. A tree of one node is its one tip, written as its label
#' alone: `a;`, or `;` for an empty label (as read from `;`), or its id
#' (`1;`) for an index of edge rows, which has no labels; [read_tree()]
#' reads each back as that tree of one tip.
#'
#' The text is UTF-8: labels marked as latin1 or native text are converted,
#' so that ape and [read_tree()] read back the same labels, whatever
#' encoding they were marked with. Latin-1 is read as R reads it, as
#' Windows-1252; the five bytes that Windows-1252 leaves without a character
#' (0x81, 0x8D, 0x8F, 0x90, 0x9D) are written as R shows them, `<81>`, as
#' [ape::write.tree()] writes them, and read back as labels that R finds equal
#' to the ones written. A label that is no UTF-8 text (marked
#' `"bytes"`, or marked `"UTF-8"` or native in a UTF-8 session, with bytes
#' that are not UTF-8) is an error of class `"dendrokit_error"` that names
#' its node. A path gets the UTF-8 bytes; a connection gets the text as R
#' writes text to it, in the connection's encoding.
#'
#' The text is written natively, without recursion, in one walk of the
#' tree.
#'
#' @section Nexus:
#' With `format = "nexus"`, the trees are written as [ape::write.nexus()]
#' writes them: a TAXA block that lists the tips, and a TREES block whose
#' TRANSLATE table numbers them 1 to n in the first tree's order, each tree
#' then written with those numbers for its tips (`tree NAME = [&R] ...;`,
#' `[&U]` for a tree whose root has three children or more, NAME the list's
#' names or `UNTITLED`). The text is smaller than Newick's for large trees,
#' and [read_tree()] and [ape::read.nexus()] read back the same trees, with
#' the tips in the first tree's order. Tips are matched by label: every tree
#' must have the same tip labels, each once (an error names those that
#' differ). Labels are quoted as in Newick, and also where they hold an `=`.
#'
#' @section Masking:
#' The castor package exports a `write_tree()` of its own, which takes
#' other arguments. When castor is attached after dendrokit
#' (`library(castor)` last), it masks this one: then `write_tree(tree)` is
#' castor's, which says "Expecting a single value". Call
#' `dendrokit::write_tree()`, or attach dendrokit last. [dendrokit-package]
#' lists every name shared with ape, phangorn and castor.
#'
#' @param tree A tree index made by [tree_index()] or [read_tree()], or a
#'   list of them (such as the `"dendrokit_trees"` list of several trees);
#'   a `phylo` or `multiPhylo` object is indexed first, as [tree_index()]
#'   indexes it.
#' @param file A path or a connection to write the text to, or `""` to
#'   return it.
#' @param node `NULL` for the whole tree, or one node (an id or label, see
#'   [tree_index()]) whose subtree is written; its own edge's length is not.
#'   A tip is written as its label alone (`a;`).
#' @param format `"newick"`, or `"nexus"` for a Nexus file with a TRANSLATE
#'   table (see below).
#' @return With `file = ""`, the text: a character vector with one string
#'   per tree (per line, for Nexus), marked as UTF-8. Otherwise `file`,
#'   invisibly.
#' @seealso [read_tree()], [as_phylo()].
#' @export
#' @examples
#' tree <- read_tree(text = "((a:0.1,'b c':2e-3)x:1,c:3);")
#' write_tree(tree)
#' write_tree(tree, node = "x")
#' cat(write_tree(read_tree(text = c("((a:1,b:1):1,c:2);", "((a:1,c:1):1,b:2);")), format = "nexus"),
#'     sep = "\n")
write_tree <- function(tree, file = "", node = NULL, format = "newick") {
  call <- sys.call()
  check_choice(format, c("newick", "nexus"), "format", call)
  trees <- if (is_tree_list(tree)) trees_of_list(tree, call) else list(tree)
  if (!is.null(node) && length(trees) != 1) abort("`node` needs one tree, not a list of them", call)
  if (!is.null(node) && format == "nexus") abort("`node` writes Newick text, not `format = \"nexus\"`", call)
  texts <- if (format == "nexus") {
    nexus_text(trees, call)
  } else {
    vapply(trees, newick_text, character(1), node = node, call = call, USE.NAMES = FALSE)
  }
  if (identical(file, "")) return(texts)
  # A path gets the UTF-8 bytes; a connection the text in its own encoding.
  writeLines(texts, file, useBytes = !inherits(file, "connection"))
  invisible(file)
}

# The text of one tree, marked UTF-8. A whole tree whose rows are in ape's
# numbering and order (as read, or from an ape tree) is written from the
# index's own fields, in one native pass that needs none of the parts below
# it; any other, and labels that R has to make UTF-8, take the parts of its
# phylo object. `tip_text`, when given, is written for each tip instead of
# its label: one text per tip label, in their order.
newick_text <- function(tree, node, call, tip_text = NULL) {
  tree <- as_tree_index(tree, call)
  if (is.null(node)) {
    tip_label <- if (is.null(tip_text)) tree$tip_label else tip_text
    text <- .Call(`_dendrokit_rcpp_writeTreeNewick`, tree$edge, tree$root, tip_label, tree$node_label,
                  tree$edge_length, tree$root_edge)
    if (!is.null(text)) return(text)
  }
  parts <- phylo_parts(tree, call)
  if (!is.null(tip_text)) parts$tip_label <- tip_text[match(parts$tip_label, tree$tip_label)]
  start <- parts$root
  root_edge <- parts$root_edge
  if (!is.null(node)) {
    node <- single_id(node_ids(tree, node, "node", call), "node", call)
    if (!is.null(parts$ids)) node <- match(node, parts$ids)
    if (is.na(node) || node < 1L || node > length(parts$tip_label) + parts$node_count) {
      abort("`node` is not a node of the tree", call)
    }
    if (node != start) root_edge <- NULL
    start <- node
  }
  tip_label <- utf8_labels(parts$tip_label, 0L, parts$ids, call)
  node_label <- utf8_labels(parts$node_label, length(parts$tip_label), parts$ids, call)
  bytes <- refusing_call(.Call(`_dendrokit_rcpp_writeNewick`, parts$edge, start, tip_label, node_label,
                                parts$edge_length, root_edge), call)
  text <- rawToChar(bytes)
  Encoding(text) <- "UTF-8"
  text
}

# The labels as UTF-8 text, whatever encoding they are marked with, so that
# ape and read_tree() read them back as they were. A label that is no text
# (marked "bytes", or native in a UTF-8 session, or marked "UTF-8", and not
# valid UTF-8) is refused, with the id of its node: enc2utf8() would write
# its bytes as "<e9>". Label i is of id `offset` + i, or of the index's id
# `ids[offset + i]` when its ids are not ape's. Only the labels whose bytes
# are not UTF-8 have their encoding looked at, which is the slower pass.
utf8_labels <- function(labels, offset, ids, call) {
  # The labels of a read tree are the bytes that were read, which the writer
  # takes as they are (as UTF-8 or Latin-1) without making R strings of them.
  if (is.null(labels) || .Call(`_dendrokit_rcpp_hasStoredLabels`, labels)) return(labels)
  invalid <- which(!validUTF8(labels))
  if (length(invalid) > 0) {
    declared <- Encoding(labels[invalid])
    refused <- declared != "latin1" & (declared != "unknown" | l10n_info()[["UTF-8"]])
    if (any(refused)) {
      first <- invalid[refused][1]
      marked <- declared[refused][1]
      # Shown by its bytes, escaped where they are no text.
      shown <- labels[first]
      Encoding(shown) <- "unknown"
      abort(sprintf(
        "cannot write the label %s of node %s: it is not UTF-8 text%s",
        encodeString(shown, quote = "\""), if (is.null(ids)) offset + first else ids[offset + first],
        if (marked == "unknown") "" else sprintf(" (its encoding is marked \"%s\")", marked)
      ), call)
    }
  }
  enc2utf8(labels)
}
