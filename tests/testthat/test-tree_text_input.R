# Files, streams and connections as read_tree() reads them.

# The file of `text` written through `writer` (file, gzfile, bzfile or
# xzfile), in a temporary file that the caller's frame removes.
written_file <- function(text, writer, envir = parent.frame()) {
  path <- withr::local_tempfile(.local_envir = envir)
  connection <- writer(path, "wb")
  writeLines(text, connection)
  close(connection)
  path
}

# The bytes of `path` with `edit` applied to them, in a new temporary file.
edited_file <- function(path, edit, envir = parent.frame()) {
  edited <- withr::local_tempfile(.local_envir = envir)
  writeBin(edit(readBin(path, "raw", file.size(path))), edited)
  edited
}

test_that("an empty, corrupt or cut compressed file, and text that starts as one, say what is wrong", {
  text <- rep("((a:1,b:2):1,c:3);", 200)
  corrupt <- function(bytes) replace(bytes, 30:40, as.raw(0x55))
  cut <- function(bytes) bytes[seq_len(length(bytes) %/% 2)]
  cases <- list(
    list(file = written_file(character(0), gzfile), problem = "is compressed (gzip) and holds no text, so no tree"),
    list(file = written_file(character(0), bzfile), problem = "is compressed (bzip2) and holds no text, so no tree"),
    list(file = written_file(character(0), xzfile), problem = "is compressed (xz) and holds no text, so no tree"),
    list(file = edited_file(written_file(text, gzfile), corrupt),
         problem = "could not be decompressed as gzip (invalid or incomplete compressed data)"),
    list(file = edited_file(written_file(text, bzfile), corrupt),
         problem = "could not be decompressed as bzip2 (its first block gives no text)"),
    list(file = edited_file(written_file(text, xzfile), corrupt),
         problem = "could not be decompressed as xz (lzma decoder corrupt data)"),
    list(file = edited_file(written_file(text, gzfile), cut),
         problem = "could not be decompressed as gzip (the file ends before its compressed data does)"),
    list(file = edited_file(written_file(text, bzfile), cut),
         problem = "could not be decompressed as bzip2 (the file ends before its compressed data does)"),
    list(file = edited_file(written_file(text, xzfile), cut), problem = "could not be decompressed as xz (")
  )
  for (case in cases) {
    expect_error(read_tree(case$file), sprintf("cannot read `file`: \"%s\" %s", case$file, case$problem),
                 fixed = TRUE, class = "dendrokit_error")
  }
  # Through a connection, the bytes are named as the connection's.
  connection <- file(cases[[4]]$file, "rb")
  on.exit(close(connection))
  expect_error(read_tree(connection), paste("cannot read `file`: the connection", cases[[4]]$problem), fixed = TRUE,
               class = "dendrokit_error")
  # "BZh" opens a bzip2 file only when a block or the end follows: here it
  # is text, refused by the reader with its place.
  expect_error(read_tree(written_file("BZh, said the tree", file)), "at line 1, column", fixed = TRUE,
               class = "dendrokit_error")
  # Concatenated streams are one text.
  doubled <- edited_file(written_file("((a,b),c);", gzfile), function(bytes) c(bytes, bytes))
  expect_length(read_tree(doubled), 2)
})

test_that("a pipe and a FIFO read like any stream, compressed or not", {
  skip_on_os("windows")
  skip_on_cran()
  tools <- Sys.which(c("mkfifo", "timeout", "sh", "gzip", "bzip2"))
  skip_if(any(!nzchar(tools)), "mkfifo, timeout, sh, gzip or bzip2 is missing")
  text <- c("#NEXUS", "begin trees;", "tree one = ((a:1,b:2):1,c:3);", "tree two = ((a,c),b);", "end;")
  source_file <- withr::local_tempfile()
  writeLines(text, source_file)
  fifo <- withr::local_tempfile()
  # A fresh R process reads the stream and prints the trees it read, and
  # nothing else (no warning); each process gives up after a minute, so a
  # reader that waits for ever fails.
  r_reads <- function(path) {
    sprintf("R_LIBS=%s timeout 60 %s -e %s 2>&1", shQuote(paste(.libPaths(), collapse = .Platform$path.sep)),
            shQuote(file.path(R.home("bin"), "Rscript")),
            shQuote(sprintf("cat(dendrokit::write_tree(dendrokit::read_tree('%s')), sep = '\\n')", path)))
  }
  # A writer into the FIFO, in the background, that gives up after a minute.
  fifo_writer <- function(command) {
    sprintf("mkfifo %s && (timeout 60 sh -c %s &)", shQuote(fifo), shQuote(paste(command, ">", shQuote(fifo))))
  }
  commands <- c(
    plain_pipe = paste("cat", shQuote(source_file), "|", r_reads("/dev/stdin")),
    gzip_pipe = paste("gzip -c", shQuote(source_file), "|", r_reads("/dev/stdin")),
    plain_fifo = paste(fifo_writer(paste("cat", shQuote(source_file))), "&&", r_reads(fifo)),
    bzip2_fifo = paste(fifo_writer(paste("bzip2 -c", shQuote(source_file))), "&&", r_reads(fifo))
  )
  for (name in names(commands)) {
    unlink(fifo)
    output <- suppressWarnings(system(commands[[name]], intern = TRUE))
    expect_identical(output, c("((a:1,b:2):1,c:3);", "((a,c),b);"), label = name)
  }
})

test_that("a connection is left as it was found: unopened and usable, or open", {
  text <- c("((a,b),c);", "((d,e),f);")
  plain <- written_file(text, file)
  gzipped <- written_file(text, gzfile)
  makers <- list(
    file = function() file(plain), gzfile = function() gzfile(gzipped), file_of_gzip = function() file(gzipped)
  )
  for (name in names(makers)) {
    connection <- makers[[name]]()
    expect_length(read_tree(connection), 2)
    expect_false(isOpen(connection), label = name)
    expect_identical(readLines(connection), text, label = name)
    close(connection)
    for (mode in c("r", "rb")) {
      connection <- makers[[name]]()
      open(connection, mode)
      expect_identical(write_tree(read_tree(connection)), text, label = paste(name, mode))
      expect_true(isOpen(connection), label = paste(name, mode))
      close(connection)
    }
  }
  connection <- textConnection(text)
  expect_identical(readLines(connection, 1), text[1])
  expect_identical(read_tree(connection)$tip_label, c("d", "e", "f"))
  expect_true(isOpen(connection))
  expect_identical(readLines(connection), character(0))
  close(connection)
})

test_that("what R cannot read from a connection is a dendrokit_error", {
  with_nul <- withr::local_tempfile()
  writeBin(c(charToRaw("((a,b),c);\n((a,"), as.raw(0), charToRaw("b),c);\n")), with_nul)
  connection <- file(with_nul)
  expect_error(read_tree(connection),
               "cannot read `file`: the connection: line 2 appears to contain an embedded nul", fixed = TRUE,
               class = "dendrokit_error")
  close(connection)
  expect_error(read_tree(connection), "cannot read `file`: the connection: invalid connection", fixed = TRUE,
               class = "dendrokit_error")
  # A last line without a newline is no fault.
  no_newline <- withr::local_tempfile()
  writeBin(charToRaw("((a,b),c);"), no_newline)
  connection <- file(no_newline)
  expect_silent(tree <- read_tree(connection))
  close(connection)
  expect_identical(tree$tip_label, c("a", "b", "c"))
})

test_that("a pipe or FIFO connection gives a last tree without a final newline, as its file does", {
  skip_on_os("windows")
  skip_if(!nzchar(Sys.which("mkfifo")) || !nzchar(Sys.which("timeout")), "mkfifo or timeout is missing")
  path <- withr::local_tempfile()
  writeBin(charToRaw("((a,b),c);\n((d,e),f);"), path)
  command <- paste("cat", shQuote(path))
  fifo_path <- withr::local_tempfile()
  # A FIFO fed by a writer in the background, which gives up after a minute.
  fed_fifo <- function(...) {
    unlink(fifo_path)
    system(sprintf("mkfifo %s && (timeout 60 sh -c %s &)", shQuote(fifo_path),
                   shQuote(paste(command, ">", shQuote(fifo_path)))))
    fifo(fifo_path, ...)
  }
  connections <- list(
    pipe = function() pipe(command),
    open_text_pipe = function() pipe(command, "r"),
    open_binary_pipe = function() pipe(command, "rb"),
    fifo = function() fed_fifo(),
    open_blocking_fifo = function() fed_fifo("r", blocking = TRUE)
  )
  for (name in names(connections)) {
    connection <- connections[[name]]()
    expect_silent(trees <- read_tree(connection))
    close(connection)
    expect_identical(write_tree(trees), c("((a,b),c);", "((d,e),f);"), label = name)
  }
})

test_that("a file name whose bytes are no UTF-8 reads, plain or compressed", {
  skip_on_os(c("windows", "mac", "solaris"))
  # "té.tre" in Latin-1: a name Linux allows, that is no text in a UTF-8 locale.
  name <- paste0(withr::local_tempdir(), "/", rawToChar(as.raw(c(0x74, 0xe9, 0x2e, 0x74, 0x72, 0x65))))
  for (writer in list(plain = file, gzip = gzfile)) {
    connection <- writer(name, "wb")
    writeLines(c("((a,b),c);", "((d,e),f);"), connection)
    close(connection)
    expect_true(file.exists(name))
    expect_identical(write_tree(read_tree(name)), c("((a,b),c);", "((d,e),f);"))
  }
})

test_that("a stream without end, or a file larger than memory, is refused by its first bytes or its size", {
  skip_on_os(c("windows", "mac", "solaris"))
  skip_on_cran()
  # Address space capped by ulimit, where a sanitizer's or valgrind's own
  # reservations would not fit; a reader that reads on fails there, or is
  # stopped after a minute.
  skip_if(nzchar(Sys.getenv("LD_PRELOAD")) || nzchar(Sys.getenv("DENDROKIT_UNDER_VALGRIND")))
  # Sparse files of 10 GB: zeros, and a tree and a comment that only the
  # end closes.
  zeros <- withr::local_tempfile()
  tree_and_comment <- withr::local_tempfile()
  for (file in c(zeros, tree_and_comment)) {
    connection <- file(file, "wb")
    if (file == tree_and_comment) writeBin(charToRaw(paste0("((a,b),c);[", strrep(" ", 7e4))), connection)
    seek(connection, 1e10 - 1, rw = "write")
    writeBin(charToRaw(if (file == tree_and_comment) "]" else "\n"), connection)
    close(connection)
  }
  nul <- "^control byte 0x00: the input is no tree text \\(a binary file\\?\\) at line 1, column 1 \\(byte 0\\)"
  cases <- list(
    list(read = "read_tree('/dev/zero')", message = nul),
    list(read = "read_tree(file('/dev/zero', 'rb', raw = TRUE))", message = nul),
    list(read = "read_tree(pipe('cat /dev/zero'))", message = nul),
    list(read = "read_tree('/dev/urandom')", message = " at line [0-9]+, column [0-9]+ \\(byte [0-9]+\\)"),
    list(read = sprintf("read_tree('%s')", zeros), message = nul),
    list(read = sprintf("read_tree('%s')", tree_and_comment),
         message = "^not enough memory to read the trees of a text of 10000000000 bytes$")
  )
  script <- withr::local_tempfile(fileext = ".R")
  writeLines(c("library(dendrokit)", sprintf(
    "cat(tryCatch(%s, error = function(error) gsub('\\n', ' ', conditionMessage(error))), '\\n', sep = '')",
    vapply(cases, `[[`, "", "read")
  )), script)
  command <- sprintf("ulimit -v 1500000 && R_LIBS=%s timeout 60 %s %s 2>&1",
                     shQuote(paste(.libPaths(), collapse = .Platform$path.sep)),
                     shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script))
  output <- suppressWarnings(system2("bash", c("-c", shQuote(command)), stdout = TRUE, stderr = TRUE))
  expect_length(output, length(cases))
  for (position in seq_along(cases)) {
    expect_match(output[position], cases[[position]]$message, label = cases[[position]]$read)
  }
})

test_that("a text is refused by its first 64 KB only for a fault that no more text mends", {
  skip_on_os("windows")
  # Texts whose first 65,536 bytes stop `cut` bytes into `tail`: inside a
  # tree of one node, a length, a comment and a quoted label; and right
  # after a quoted empty TRANSLATE key, which the next quote makes the key 'b.
  newick <- "(a,b);\n["
  nexus <- "#NEXUS\nbegin trees;\n["
  cases <- list(list(head = newick, tail = "abcdef;", cut = 3), list(head = newick, tail = "(a:1e5,b);", cut = 5),
                list(head = newick, tail = "(a[&x=1],b);", cut = 5), list(head = newick, tail = "('a b',c);", cut = 3),
                list(head = nexus, tail = "translate '''b' x, c y;\ntree t = ('''b',c);\nend;", cut = 12))
  for (case in cases) {
    text <- paste0(case$head, strrep(" ", 65536 - nchar(case$head) - 2 - case$cut), "]\n", case$tail)
    path <- withr::local_tempfile()
    writeBin(charToRaw(text), path)
    expected <- write_tree(read_tree(text = text))
    expect_identical(write_tree(read_tree(path)), expected, label = case$tail)
    connection <- pipe(paste("cat", shQuote(path)))
    expect_identical(write_tree(read_tree(connection)), expected, label = case$tail)
    close(connection)
  }
})

test_that("a binary or random file is a dendrokit_error", {
  set.seed(162)
  file <- withr::local_tempfile()
  for (i in seq_len(20)) {
    writeBin(as.raw(sample(0:255, 2000, replace = TRUE)), file)
    expect_error(read_tree(file), class = "dendrokit_error")
  }
})

test_that("files are read plain, compressed with gzip, bzip2 or xz, and from connections", {
  text <- "((a:1,b:2)x:1,c:3);\n(d,e);"
  writers <- list(plain = file, gzip = gzfile, bzip2 = bzfile, xz = xzfile)
  for (kind in names(writers)) {
    path <- withr::local_tempfile()
    connection <- writers[[kind]](path, "wb")
    writeLines(text, connection)
    close(connection)
    trees <- read_tree(path)
    expect_identical(trees[[1]]$edge_length, c(1, 1, 2, 3), label = kind)
    expect_identical(trees[[2]]$tip_label, c("d", "e"), label = kind)
  }
  connection <- textConnection("((a,b),c);")
  expect_identical(read_tree(connection)$tip_label, c("a", "b", "c"))
  close(connection)
  path <- withr::local_tempfile()
  writeLines(text, path)
  connection <- file(path)
  expect_identical(read_tree(connection)[[1]]$tip_label, c("a", "b", "c"))
  close(connection)
})

test_that("a text refused by its first 64 KB is refused as the whole text is", {
  skip_on_os("windows")
  # The first 65,536 bytes stop after a repeated TRANSLATE key's label '',
  # which the next quote reopens: the whole text's fault is that quote.
  head <- "#NEXUS\nbegin trees;\n["
  tail <- "translate a x, a '''never closed;\n"
  text <- paste0(head, strrep(" ", 65536 - nchar(head) - 2 - 19), "]\n", tail)
  message <- tryCatch(read_tree(text = text), dendrokit_error = conditionMessage)
  expect_match(message, "never closed")
  path <- withr::local_tempfile()
  writeBin(charToRaw(text), path)
  expect_identical(tryCatch(read_tree(path), dendrokit_error = conditionMessage), message)
})
