test_that("plot() draws a tree index, or a list of them, as ape draws its phylo", {
  skip_if_not_installed("ape")
  grDevices::pdf(NULL)
  withr::defer(grDevices::dev.off())
  trees <- read_tree(text = c("(((a:1,b:2)x:3,c:4)y:5,(d:6,e:7)z:8)r;", "((a,c),b);"))
  cases <- list(
    read = list(tree = trees[[1]], arguments = list(show.node.label = TRUE)),
    edge_list = list(tree = tree_index(rbind(c(100, 20), c(100, 30), c(20, 7), c(20, 8))), arguments = list()),
    cut = list(tree = keep_tips(trees[[1]], c("a", "c", "e")), arguments = list(type = "cladogram"))
  )
  last_plot <- function() get("last_plot.phylo", envir = ape::.PlotPhyloEnv)
  for (name in names(cases)) {
    case <- cases[[name]]
    drawn <- do.call(plot, c(list(case$tree), case$arguments))
    drawn_by_ape <- do.call(plot, c(list(as_phylo(case$tree)), case$arguments))
    expect_identical(drawn, drawn_by_ape, label = name)
  }
  plot(trees)
  shown <- last_plot()
  plot(as_phylo(trees[[2]]))
  expect_identical(shown, last_plot())
})
