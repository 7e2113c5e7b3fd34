# skip and thin of read_tree(): the trees left out are scanned for their
# ends (src/core/text/tree_end_scan.cpp), not parsed.

test_that("skip and thin give the trees of the whole read that they select, Newick and Nexus", {
  # What a read tree is, by which the selected trees are compared: its
  # text, tip order (ape's numbering) and comments; a read of one tree gives
  # it unnamed, alone.
  described <- function(trees) {
    if (inherits(trees, "dendrokit_tree")) trees <- list(trees)
    list(names = if (length(trees) > 1) names(trees), trees = lapply(unname(unclass(trees)), function(tree) {
      list(write_tree(tree), as.character(tree$tip_label), attr(tree, "comments"))
    }))
  }
  newick <- c("[first];((a:1,'b;[c'' ]':2)x:1,c:3);", "((c:1,[a [nested;] comment]a:2):1,'b;[c'' ]':1);",
              "((a,c),'b;[c'' ]');", "(c:1,(a:1,'b;[c'' ]':1):1)[&R];", "((a[&rate=1;2]:1,c:1):2,'b;[c'' ]':3);")
  translate <- c("#NEXUS", "begin taxa;", "dimensions ntax=3;", "end;", "begin trees;",
                 "translate 1 alpha, 2 'beta gamma', 3 delta;")
  with_lengths <- c(translate, "tree one = [&U] ((1:1,2:1):1,3:2);", "tree two = ((3[&rate=0.5]:1,2:1):1,1:1);",
                    "tree 'three;' = (2:1,(1:1,3:1):1);", "tree four = ((2:1,3:1):1,1:2);", "end;")
  # Without lengths, ape numbers every tree's tips by the block's first tree,
  # which a burn-in leaves out.
  without_lengths <- c(translate, "tree one = ((3,1),2);", "tree two = ((1,2),3);", "tree three = ((2,3),1);",
                       "tree four = (1,(3,2));", "end;")
  # Two TREES blocks: a tree's number counts both.
  two_blocks <- c(translate, "tree one = ((1:1,2:1):1,3:2);", "tree two = ((1:1,3:1):1,2:2);", "end;",
                  "begin trees;", "tree three = ((2,3),1);", "tree four = ((1,2),3);", "tree five = ((3,1),2);", "end;")
  texts <- list(newick = newick, with_lengths = with_lengths, without_lengths = without_lengths,
                two_blocks = two_blocks)
  selections <- list(c(0, 1), c(1, 1), c(2, 1), c(0, 2), c(1, 2), c(0, 3), c(0.25, 1), c(0.5, 2), c(0.75, 1),
                     c(0.99, 1))
  for (name in names(texts)) {
    text <- texts[[name]]
    for (comments in c(FALSE, TRUE)) {
      all <- read_tree(text = text, comments = comments)
      for (selection in selections) {
        skip <- if (selection[1] < 1) floor(selection[1] * length(all)) else selection[1]
        kept <- seq(skip + 1, length(all), by = selection[2])
        label <- sprintf("%s, comments %s, skip %s, thin %s", name, comments, selection[1], selection[2])
        read <- read_tree(text = text, comments = comments, skip = selection[1], thin = selection[2])
        expect_identical(described(read), described(all[kept]), label = label)
        # A path is read natively, and scanned twice for a fraction.
        path <- local_text_file(charToRaw(paste(text, collapse = "\n")))
        expect_identical(described(read_tree(path, comments = comments, skip = selection[1], thin = selection[2])),
                         described(all[kept]), label = label)
      }
    }
  }
})

test_that("skip and thin are checked, and a burn-in that leaves no tree is an error", {
  text <- c("((a,b),c);", "((a,c),b);", "((b,c),a);")
  cases <- list(
    list(quote(read_tree(text = text, skip = 3)), "`skip` leaves no tree: the text has 3 trees"),
    list(quote(read_tree(text = text, skip = 1.5)),
         "`skip` must be a whole number of trees or a fraction from 0 to below 1, not 1.5"),
    list(quote(read_tree(text = text, skip = -1)),
         "`skip` must be a whole number of trees or a fraction from 0 to below 1, not -1"),
    list(quote(read_tree(text = text, skip = c(1, 2))),
         "`skip` must be a whole number of trees or a fraction from 0 to below 1, not c(1, 2)"),
    list(quote(read_tree(text = text, thin = 0)), "`thin` must be a whole number from 1, not 0"),
    list(quote(read_tree(text = text, thin = "2")), "`thin` must be a whole number from 1, not \"2\""),
    # A tree left out is scanned for its ';' alone, which it needs.
    list(quote(read_tree(text = c("((a,b),c);", "((a,c),b)"), skip = 1, thin = 1)), "missing ';' at the end of the tree"),
    list(quote(read_tree(text = c("((a,b),c);", "((a,'c;),b);"), thin = 2)), "missing ';' at the end of the tree"),
    list(quote(read_tree(text = c("((a,b),c);", "((a,[c;),b);"), thin = 2)), "missing ';' at the end of the tree")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), case[[2]], fixed = TRUE, class = "dendrokit_error")
  }
  # A fault inside a tree left out goes unseen; the trees kept read.
  expect_identical(write_tree(read_tree(text = c("((a,b),c);", "((a,,:x)b);", "((b,c),a);"), thin = 2)),
                   c("((a,b),c);", "((b,c),a);"))
  # An unfinished Nexus file whose tree cut short is one left out.
  unfinished <- c("#NEXUS", "begin trees;", "tree a = ((1:1,2:1):1,3:1);", "tree b = ((3:1,2:1):1,1:1);",
                  "tree c = ((3:1,")
  warning <- expect_warning(trees <- read_tree(text = unfinished, thin = 2), class = "dendrokit_warning")
  expect_match(conditionMessage(warning), "its 1 complete tree kept", fixed = TRUE)
  expect_identical(write_tree(trees), "((1:1,2:1):1,3:1);")
})
