# The communities that phylo_diversity() takes, as the diversity routines
# take them: one vector of tip ids, `starts` (0-based, one more than the
# communities) cutting it, the weight (abundance) of each tip, and the
# communities' names. A species is present where its value is above 0, as
# picante counts it.

community_table <- function(tree, communities, missing, call) {
  if (is.list(communities) && !is.data.frame(communities)) return(community_list(tree, communities, missing, call))
  if (inherits(communities, "Matrix")) return(sparse_communities(tree, communities, missing, call))
  if (is.data.frame(communities)) communities <- data_frame_matrix(communities, call)
  if (!is.matrix(communities) || !(is.numeric(communities) || is.logical(communities))) {
    abort(sprintf(paste(
      "`communities` must be a matrix or data frame of sites by species, a sparse Matrix,",
      "or a list of tip sets, not %s"
    ), describe_type(communities)), call)
  }
  species <- species_names(colnames(communities), call)
  present <- .Call(`_dendrokit_rcpp_presentEntries`, communities)
  if (is.null(present)) abort("`communities` holds missing values", call)
  community_parts(tree, species, present$species, present$sites, present$values, nrow(communities),
                  rownames(communities), missing, call)
}

data_frame_matrix <- function(communities, call) {
  numeric <- vapply(communities, function(column) is.numeric(column) || is.logical(column), TRUE)
  if (!all(numeric)) {
    abort(sprintf("`communities` must hold numbers; column %s does not",
                  encodeString(names(communities)[!numeric][1], quote = "\"")), call)
  }
  matrix <- as.matrix(communities)
  rownames(matrix) <- row.names(communities)
  matrix
}

# A sparse matrix of the Matrix package, read by its sites' columns of the
# transpose: sites in order, each one's species and values.
sparse_communities <- function(tree, communities, missing, call) {
  if (!requireNamespace("Matrix", quietly = TRUE)) abort("a sparse `communities` needs the Matrix package", call)
  species <- species_names(colnames(communities), call)
  by_site <- methods::as(methods::as(Matrix::t(communities), "CsparseMatrix"), "generalMatrix")
  values <- if (methods::.hasSlot(by_site, "x")) as.numeric(by_site@x) else rep(1, length(by_site@i))
  if (anyNA(values)) abort("`communities` holds missing values", call)
  sites <- rep.int(seq_len(ncol(by_site)), diff(by_site@p))
  present <- values > 0
  community_parts(tree, species, by_site@i[present] + 1L, sites[present], values[present],
                  nrow(communities), rownames(communities), missing, call)
}

species_names <- function(species, call) {
  if (is.null(species)) abort("`communities` must name its columns by the tips' labels", call)
  species
}

# A list of tip sets: labels, or ids as tree_index() takes them.
community_list <- function(tree, communities, missing, call) {
  communities <- lapply(communities, unique)
  sizes <- lengths(communities)
  labelled <- vapply(communities, function(set) is.character(set) || is.factor(set), TRUE)
  if (all(labelled)) {
    entries <- as.character(unlist(communities, use.names = FALSE))
    species <- unique(entries)
    return(community_parts(tree, species, match(entries, species), rep.int(seq_along(communities), sizes),
                           rep(1, length(entries)), length(communities), names(communities), missing, call))
  }
  ids <- lapply(seq_along(communities), function(at) {
    node_ids(tree, communities[[at]], sprintf("communities[[%d]]", at), call)
  })
  list(tips = unlist(ids, use.names = FALSE), starts = c(0L, cumsum(sizes)),
       weights = rep(1, sum(sizes)), names = names(communities))
}

# From each present entry's species (by its place in `species`), site and
# value: the table, with species that name no tip refused or, with
# `missing = "drop"`, dropped with a warning.
community_parts <- function(tree, species, entry_species, entry_sites, values, sites, site_names, missing, call) {
  labels <- tree$tip_label
  if (is.null(labels)) abort("the tree has no tip labels to match the species with", call)
  tips <- match(species, labels)
  unknown <- species[is.na(tips)]
  if (length(unknown) > 0) {
    shown <- encodeString(utils::head(unknown, 10), quote = "\"")
    more <- if (length(unknown) > 10) sprintf(", and %d more", length(unknown) - 10) else ""
    named <- sprintf("%s%s", paste(shown, collapse = ", "), more)
    if (missing == "error") abort(sprintf("`communities` names species that are no tips of the tree: %s", named), call)
    warning(warningCondition(sprintf("dropped species that are no tips of the tree: %s", named),
                             class = "dendrokit_warning", call = call))
    kept <- !is.na(tips[entry_species])
    entry_species <- entry_species[kept]
    entry_sites <- entry_sites[kept]
    values <- values[kept]
  }
  list(tips = tips[entry_species], starts = c(0L, cumsum(tabulate(entry_sites, sites))),
       weights = values, names = site_names)
}
