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
#' length and `NA` for one the text spells `NA`, but for the two differences
#' below.
#'
#' A Nexus file is numbered as [ape::read.nexus()] numbers it, so that
#' `as_phylo(read_tree(f))` has the trees of
#' `ape::.uncompressTipLabel(ape::read.nexus(f))`. Without a TRANSLATE table,
#' as above. With one, as ape does for a TREES block: when every tree has a
#' `:` (lengths, as in a posterior sample), tip k is the taxon of the
#' table's k-th entry in every tree; when no tree has one and there are
#' several, tip k is the first tree's k-th tip in every tree; otherwise, in
#' the order they appear. Tips that are not in the table (or not in the
#' first tree), where ape's numbering is undefined, follow in the order
#' they appear.
#'
#' A tree without parentheses is one tip, which is the root, numbered 1,
#' with its label as tip label: `a;` (a tip alone, as
#' `write_tree(x, node = "a")` writes it) and `;` (a tip without a label)
#' both read, as the tree of one tip that [keep_tips()] gives; ape reads
#' neither.
#'
#' @section Differences from ape:
#' Of a text that both read, the result differs from ape's in two ways:
#' - lengths are correctly rounded: read to the nearest double, as C's
#'   `strtod()` reads them. ape's reader, like [as.numeric()], can be one
#'   bit off: it reads `0.533387` as `0x1.111819d2391d6p-1`, where the
#'   nearest double is `0x1.111819d2391d5p-1`;
#' - quoted labels lose their quotes, and `''` inside one reads as one
#'   quote: `'a b'` is the label `a b`, `'it''s'` the label `it's`; ape
#'   keeps the quotes (`'a b'`), and gives `NA`, with a warning, for a label
#'   with `''` inside.
#'
#' @section Files, pipes and connections:
#' A path is read plain or decompressed: gzip, bzip2 and xz files are known
#' by their first bytes, whatever their name. A pipe, a FIFO or
#' `/dev/stdin` (as in `cat t.nwk | Rscript -e
#' 'dendrokit::read_tree("/dev/stdin")'`) is read to its end the same way.
#' A path is taken as its bytes, as R's own file functions take it, so a
#' file name that is no UTF-8 (which Linux allows) reads too.
#'
#' A connection is left as it was found. An unopened one is opened for the
#' read and closed again, and stays usable (as [readLines()] does with
#' it); an open one is read from where it stands to its end, and stays
#' open. Either way it is the caller's to [close()]. Compressed bytes from
#' a connection opened in binary mode are decompressed too. An unopened
#' [pipe()] or [fifo()] is read as bytes, through a connection of its own
#' to the same command or FIFO, and an open one in text mode to its last
#' line: a last tree without a final newline is read, where [readLines()]
#' would hold it back.
#'
#' A text is refused as soon as its first 64 KB show that it is none (a NUL
#' byte, or text that no tree text begins with), before the rest is read:
#' so a stream without end, such as `/dev/zero` or `/dev/urandom`, is
#' refused at once, where it would be read until memory runs out.
#'
#' @section Masking:
#' The castor package exports a `read_tree()` of its own, which takes other
#' arguments. When castor is attached after dendrokit (`library(castor)`
#' last), it masks this one: then `read_tree(file)` is castor's, which says
#' "Could not parse Newick string". Call `dendrokit::read_tree()`, or attach
#' dendrokit last. [dendrokit-package] lists every name shared with ape,
#' phangorn and castor.
#'
#' @section Grammar:
#' Blanks (spaces, tabs, newlines) may stand between any tokens. Labels are
#' unquoted, or single-quoted with `''` for a quote inside; an unquoted
#' label keeps its underscores (as ape does; the Newick convention would
#' read them as spaces), and the blanks inside it are dropped. Bracketed
#' comments may stand anywhere and nest (`[a [b] c]` is one comment, as the
#' Nexus standard has it, in Newick too); they are dropped, or kept with
#' `comments = TRUE`. A length follows a `:` in any form that
#' [as.numeric()] reads: decimal or exponent, negative ones included,
#' hexadecimal (`0x1.8p3`), `Inf` and `NaN`; `NA` reads as R's `NA`, as
#' ape writes and reads it, and an empty one as `NaN`. Lengths are
#' correctly rounded. A node may lack one. Inner nodes and the
#' root may have labels (support values too) and lengths; the root's length
#' is the index's `root_edge`. Nodes with one child, such as `((a)b,c);`,
#' and any number of children are read. Each tree ends with `;`, and a
#' text may hold several.
#'
#' A text that starts with `#NEXUS` is read as [ape::read.nexus()] reads
#' it: the trees of its TREES block (`tree NAME = ...;`), named, with the
#' tip labels mapped through its TRANSLATE table; keywords in any case;
#' other blocks are skipped. A TRANSLATE entry without a label, and a key
#' given twice, are errors.
#'
#' A Nexus file that stops inside its TREES block, without its `END;` (the
#' output of a run still going), gives the trees it completes, with a
#' warning of class `"dendrokit_warning"` that says where the text stops
#' and which tree, cut short, is left out. So does one that stops after
#' complete trees, inside a later block (such as a `begin mrbayes;` block
#' that a running analysis is still writing) or command: the warning names
#' the block and where the text stops.
#'
#' A UTF-8 byte-order mark at the start is skipped. Labels are UTF-8
#' strings where their bytes are valid UTF-8; other bytes are read as
#' Latin-1 (the encoding of many older files), so that no label is refused
#' or loses a byte for its encoding.
#'
#' @section Errors:
#' Text that is not a tree as above is an error of class
#' `"dendrokit_error"` that says what is wrong, with its line, column (in
#' characters) and byte offset and the text there: unbalanced parentheses,
#' a length that is not a number, an unclosed quote or comment, text after
#' the last `;`, a missing `;`, an empty text, and bytes that no text holds
#' (a binary file, a NUL byte even in a comment). A line ends at a newline,
#' a carriage return, or both. The error's `kind` names the fault (such as
#' `"length_not_a_number"`) and its `position` is
#' `c(line =, column =, byte =)`. So is a file that does not exist (or is a
#' directory), a file too large for memory (the error names its size), and a
#' compressed file that is empty, corrupt or cut short: the error says it
#' could not be decompressed, and how much of its text was read before. (At
#' a corrupt bzip2 block after the first, R stops without a word: the text
#' then ends early, which the reader refuses where a tree is left
#' unfinished.) What R cannot read from a file or connection is an error
#' that says why.
#'
#' @section A sample of trees:
#' `skip` leaves out a burn-in: a number of trees (`skip = 1000`), or a
#' fraction of them (`skip = 0.25`: the first `floor(0.25 * n)` of the n
#' trees of the text). `thin` then keeps every `thin`-th tree of the rest,
#' its first included, so that `read_tree(f, skip = s, thin = k)` gives the
#' trees of `read_tree(f)[seq(s + 1, n, by = k)]`, numbered alike (a Nexus
#' file's numbering counts every tree of its TREES block, as ape's does). A
#' tree left out is only scanned for the `;` that ends it, outside quotes
#' and comments, not read: a fault inside it goes unseen, but for a missing
#' `;`. With a fraction, the text is first scanned so for its number of
#' trees. A `skip` that leaves no tree is an error.
#'
#' @section Memory:
#' The text is read whole into memory (decompressed, if compressed; a plain
#' file's bytes natively, without an R vector) and let go once the trees'
#' edges, labels and lengths are copied out of it, before their indexes are
#' built; nothing recurses, so a tree as deep as it has nodes reads too.
#' The labels stay in native memory as the bytes that were read, one store
#' per tree, or one for a run of trees with the same tip labels (a Nexus
#' posterior sample numbered by its TRANSLATE table):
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
#'   it; the root for a comment before the tree, and for those between a
#'   Nexus tree's name and its `=`, such as BEAST's statistics of the
#'   tree), and `comment`, the text inside the brackets.
#' @param skip The burn-in left out: a whole number of trees, or a fraction
#'   of them from 0 up to (not including) 1.
#' @param thin Keep every `thin`-th tree after the burn-in (a whole number
#'   from 1).
#' @return A tree index (see [tree_index()]), or for a text of several
#'   trees a list of them of class `"dendrokit_trees"` (see
#'   [tree_list-methods]), named by the tree names of a Nexus file. The root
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
#' trees <- read_tree(text = c("((a,b),c);", "((a,c),b);"))
#' trees
#' write_tree(trees)
#'
#' file <- tempfile(fileext = ".tre.gz")
#' connection <- gzfile(file, "w")
#' writeLines("((a,b),c);", connection)
#' close(connection)
#' read_tree(file)
#' unlink(file)
read_tree <- function(file, text = NULL, comments = FALSE, skip = 0, thin = 1) {
  call <- sys.call()
  check_flag(comments, "comments", call)
  check_selection(skip, thin, call)
  source <- if (is.null(text)) file_text(file, call) else text_bytes(text, call)
  trees <- read_tree_sample(source, comments, skip, thin, call)
  rm(source)
  unfinished <- attr(trees, "unfinished")
  if (!is.null(unfinished)) warning(warningCondition(unfinished, class = "dendrokit_warning", call = call))
  indexes <- lapply(trees, index_of_read_tree)
  if (length(indexes) == 1) indexes[[1]] else tree_list(indexes)
}

# `skip`, a count or a fraction in [0, 1), and `thin`, a count from 1.
check_selection <- function(skip, thin, call) {
  if (!is.numeric(skip) || length(skip) != 1 || is.na(skip) || skip < 0 || (skip >= 1 && skip != floor(skip)) ||
      is.infinite(skip)) {
    abort(sprintf("`skip` must be a whole number of trees or a fraction from 0 to below 1, not %s",
                  shown_value(skip)), call)
  }
  if (!is.numeric(thin) || length(thin) != 1 || is.na(thin) || thin < 1 || thin != floor(thin) || is.infinite(thin)) {
    abort(sprintf("`thin` must be a whole number from 1, not %s", shown_value(thin)), call)
  }
}

# The read trees of `source` that `skip` and `thin` keep (a fraction of a
# burn-in counted on a first scan of the text), refused when none is left.
read_tree_sample <- function(source, comments, skip, thin, call) {
  if (skip == 0 && thin == 1) return(refusing_call(.Call(`_dendrokit_rcpp_readTreeIndexes`, source, comments), call))
  if (skip > 0 && skip < 1) {
    seen <- refusing_call(.Call(`_dendrokit_rcpp_readTreeSample`, source, FALSE, Inf, 1), call)$trees_seen
    skip <- floor(skip * seen)
  }
  read <- refusing_call(.Call(`_dendrokit_rcpp_readTreeSample`, source, comments, as.double(skip),
                              as.double(thin)), call)
  if (length(read$trees) == 0) {
    abort(sprintf("`skip` leaves no tree: the text has %s", number_of_trees(read$trees_seen)), call)
  }
  read$trees
}

number_of_trees <- function(count) if (count == 1) "1 tree" else sprintf("%.0f trees", count)

# One read tree, indexed natively as it was read, as a tree index kept as
# tree_index() keeps a phylo object: its edge rows, the root n + 1, tip and
# node labels, lengths; and its root length and comments besides.
index_of_read_tree <- function(tree) {
  root <- length(tree$tip_label) + 1L
  # A tree of one node is that tip, labelled (or not, "") as a tip, as a cut
  # to one tip and a phylo of one tip are: the reader gives its label as the
  # root's.
  if (nrow(tree$edge) == 0L) {
    tree$tip_label <- if (length(tree$node_label) == 1L) tree$node_label else ""
    tree$node_label <- NULL
  }
  index <- new_tree_index(tree$handle, tree$edge, root, tree$edge_length, tree$tip_label, tree$node_label, tree$root_edge)
  if (!is.null(tree$comments)) {
    attr(index, "comments") <- data.frame(node = tree$comments$node, comment = tree$comments$comment,
                                          stringsAsFactors = FALSE)
  }
  index
}
