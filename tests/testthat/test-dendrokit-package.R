# The installed help pages, parsed: what users read, whatever roxygen wrote.
help_pages <- function() tools::Rd_db("dendrokit")

rd_tag <- function(part) {
  tag <- attr(part, "Rd_tag")
  if (is.null(tag)) "" else tag
}

rd_text <- function(part) trimws(paste(unlist(part), collapse = ""))

# The section of a help page with the given title, or NULL.
rd_section <- function(page, title) {
  Find(function(part) rd_tag(part) == "\\section" && rd_text(part[[1]]) == title, page)
}

# The rows of the first table of an Rd fragment, as character vectors of
# their cells' text.
rd_table_rows <- function(fragment) {
  table <- Find(function(part) rd_tag(part) == "\\tabular", fragment)
  rows <- list()
  cells <- character(0)
  cell <- list()
  for (part in table[[2]]) {
    if (rd_tag(part) %in% c("\\tab", "\\cr")) {
      cells <- c(cells, rd_text(cell))
      cell <- list()
      if (rd_tag(part) == "\\cr") {
        rows <- c(rows, list(cells))
        cells <- character(0)
      }
    } else {
      cell <- c(cell, list(part))
    }
  }
  rows
}

# The masking table of ?dendrokit: one row per name, after the header, with
# the packages that export it too.
masking_table <- function(pages) {
  rows <- rd_table_rows(rd_section(pages[["dendrokit-package.Rd"]], "Masking")[[2]])[-1]
  data.frame(name = vapply(rows, `[[`, "", 1),
             packages = vapply(rows, `[[`, "", 2))
}

for (peer in c("ape", "castor", "phangorn")) {
  test_that(sprintf("?dendrokit lists every name that %s exports too, and its page warns of it", peer), {
    skip_if_not_installed(peer)
    pages <- help_pages()
    table <- masking_table(pages)
    listed <- table$name[vapply(strsplit(table$packages, ", "), function(packages) peer %in% packages, NA)]
    shared <- intersect(getNamespaceExports(peer), getNamespaceExports("dendrokit"))
    expect_setequal(listed, shared)
    for (name in shared) {
      page <- Find(function(page) name %in% vapply(page[vapply(page, rd_tag, "") == "\\alias"], rd_text, ""), pages)
      expect_true(!is.null(rd_section(page, "Masking")), label = sprintf("?%s has a section Masking", name))
    }
  })
}
