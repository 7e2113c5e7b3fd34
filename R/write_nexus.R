# The Nexus text of a list of trees, as ape::write.nexus() writes it: a TAXA
# block, then a TREES block whose TRANSLATE table numbers the tips 1 to n in
# the first tree's order, and each tree in Newick with those numbers for its
# tips, written by the same native writer as write_tree()'s Newick.

# The lines of the text, marked UTF-8. Tips are matched by label, as the
# summaries match them: trees whose tip labels differ are refused, naming
# the labels.
nexus_text <- function(trees, call) {
  trees <- lapply(trees, as_tree_index, call = call)
  labelled <- .Call(`_dendrokit_rcpp_labelSample`, trees)
  if (!is.null(labelled$fault)) abort(label_fault_message(labelled$fault, FALSE), call)
  taxa <- nexus_token(utf8_labels(as.character(trees[[1]]$tip_label), 0L, NULL, call))
  numbers <- NULL
  tree_lines <- character(length(trees))
  names <- nexus_token(tree_names(trees))
  for (position in seq_along(trees)) {
    tree <- trees[[position]]
    codes <- labelled$codes[[position]]
    # Trees with the same labels as the tree before share its codes.
    if (position == 1 || !identical(codes, labelled$codes[[position - 1]])) numbers <- as.character(codes)
    newick <- newick_text(tree, NULL, call, tip_text = numbers)
    tree_lines[position] <- sprintf("\tTREE * %s = %s %s", names[position],
                                    if (is_rooted_tree(tree)) "[&R]" else "[&U]", newick)
  }
  lines <- c("#NEXUS", "", "BEGIN TAXA;", sprintf("\tDIMENSIONS NTAX = %d;", length(taxa)), "\tTAXLABELS",
             paste0("\t\t", taxa), "\t;", "END;", "BEGIN TREES;", "\tTRANSLATE",
             paste0("\t\t", seq_along(taxa), "\t", taxa, c(rep(",", length(taxa) - 1L), "")), "\t;", tree_lines,
             "END;")
  enc2utf8(lines)
}

# The names of the trees of a Nexus file: the list's names, UNTITLED where
# there are none, as ape::write.nexus() names them.
tree_names <- function(trees) {
  names <- names(trees)
  if (is.null(names)) names <- rep("UNTITLED", length(trees))
  names[is.na(names) | !nzchar(names)] <- "UNTITLED"
  names
}

# A label or name as a Nexus token: single-quoted (a quote inside doubled)
# when empty or holding a blank, a control character, an '=' or one of the
# bytes that end a Newick label.
nexus_token <- function(texts) {
  quoted <- !nzchar(texts) | grepl("[][()',:;=[:space:][:cntrl:]]", texts, useBytes = TRUE)
  texts[quoted] <- paste0("'", gsub("'", "''", texts[quoted], fixed = TRUE), "'")
  texts
}

# Rooted as ape::is.rooted() says: a root edge, or a root of two children or
# fewer.
is_rooted_tree <- function(tree) !is.null(tree$root_edge) || sum(tree$edge[, 1] == tree$root) <= 2
