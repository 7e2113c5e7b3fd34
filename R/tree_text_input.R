# The text that read_tree() parses: the bytes of a text, of a compressed
# file or a stream (a pipe, a FIFO or /dev/stdin), or of a connection, which
# is left as it was found; for a plain regular file, its path, whose bytes
# the native reader reads itself, without an R vector. A text that its
# first bytes show to be none is refused before the rest is read. R's own
# warnings and errors while reading become dendrokit_errors that say what
# was read and what went wrong.

text_bytes <- function(text, call) {
  if (!is.character(text)) abort(sprintf("`text` must be a character vector, not %s", describe_type(text)), call)
  lines_bytes(text)
}

lines_bytes <- function(lines) charToRaw(enc2utf8(paste(lines, collapse = "\n")))

# The bytes of a file, decompressed, or of a connection; the path (in the
# native encoding) of a plain regular file.
file_text <- function(file, call) {
  if (inherits(file, "connection")) return(connection_bytes(file, call))
  if (!is.character(file) || length(file) != 1 || is.na(file)) {
    abort(sprintf("`file` must be a path or a connection, not %s", describe_type(file)), call)
  }
  path <- path.expand(file)
  subject <- encodeString(file, quote = "\"")
  if (dir.exists(path)) abort(sprintf("cannot read `file`: %s is a directory, not a file", subject), call)
  if (!file.exists(path)) abort(sprintf("cannot read `file`: there is no file %s", subject), call)
  failing_as(subject, call, {
    size <- file.size(path)
    # A pipe, a FIFO or /dev/stdin has no size, and its bytes can be read
    # only once: they are read before their first bytes are looked at.
    if (is.na(size) || size == 0) {
      stream_bytes(file(path, "rb", raw = TRUE), subject, call)
    } else {
      file_bytes(path, size, subject, call)
    }
  })
}

# A file of known size: decompressed, or refused by its first bytes, or
# left to the native reader by its path.
file_bytes <- function(path, size, subject, call) {
  start <- readBin(path, "raw", text_start_size)
  format <- compression_of(start)
  if (!is.na(format)) return(decompressed_file(path, format, subject, call))
  if (size > length(start)) check_text_start(start, call)
  native_path(path)
}

# The path as R's own file functions hand it to the system: a string marked
# UTF-8 or Latin-1 in the native encoding, any other as its bytes, which
# Linux allows to be no text of any encoding (enc2native() would spell
# such bytes out as "<e9>").
native_path <- function(path) if (Encoding(path) %in% c("UTF-8", "latin1")) enc2native(path) else path

# A connection as the user left it: an unopened one is read by one
# readLines() call, which opens it for that call and closes it again without
# destroying it (close() would); an open one is read from where it stands to
# its end and stays open. An unopened pipe or FIFO, whose bytes readLines()
# would hold back from a last line without a newline, is read as bytes from
# a connection of its own to the same command or FIFO.
connection_bytes <- function(connection, call) {
  subject <- "the connection"
  failing_as(subject, call, {
    description <- summary(connection)
    if (!isOpen(connection) && description$class == "pipe") {
      stream_bytes(pipe(description$description, "rb"), subject, call)
    } else if (!isOpen(connection) && description$class == "fifo") {
      stream_bytes(file(description$description, "rb", raw = TRUE), subject, call)
    } else if (!isOpen(connection) || description$text == "text") {
      lines_bytes(connection_lines(connection))
    } else {
      decompressed(read_to_end(connection, stop_reading, uncompressed_start_check(call)), subject, call)
    }
  })
}

# readLines() of a connection, whose warnings become errors (a nul byte
# would end its line, text that the connection's encoding does not hold
# would be lost), but for a last line without a newline. On an open
# connection that does not block (a pipe, a FIFO), readLines() holds that
# line back, as one that may yet go on: at the end of the stream it is the
# last line, which scan() then reads.
connection_lines <- function(connection) {
  incomplete <- gettextf("incomplete final line found on '%s'", summary(connection)$description, domain = "R")
  withCallingHandlers({
    lines <- readLines(connection)
    if (isOpen(connection) && pushBackLength(connection) > 0) lines <- c(lines, held_back_lines(connection))
    lines
  }, warning = function(warning) {
    if (identical(conditionMessage(warning), incomplete)) invokeRestart("muffleWarning")
    stop(conditionMessage(warning), call. = FALSE)
  })
}

# The lines pushed back on a connection, taken as they stand: no quotes,
# comments, escapes or missing values.
held_back_lines <- function(connection) {
  scan(connection, what = "", sep = "\n", quote = "", comment.char = "", na.strings = character(0),
       blank.lines.skip = FALSE, strip.white = FALSE, allowEscapes = FALSE, quiet = TRUE)
}

# Evaluates `expr`, turning the warnings and errors of R that it raises
# (a file that cannot be opened, a broken connection) into a dendrokit_error
# naming `subject`; the package's own errors pass unchanged.
failing_as <- function(subject, call, expr) {
  refuse <- function(condition) {
    if (!inherits(condition, "dendrokit_error")) {
      abort(sprintf("cannot read `file`: %s: %s", subject, conditionMessage(condition)), call)
    }
  }
  withCallingHandlers(expr, warning = refuse, error = refuse)
}

# Reads an open binary connection to its end. The first warning or error of
# R while reading is passed to `failed` with the number of bytes read before
# it: reading in chunks of 1 MB, that number says where to within a chunk.
# A text that goes on past its first chunk is first handed to `check_start`
# (when given), which may refuse it before the rest is read.
read_to_end <- function(connection, failed, check_start = NULL) {
  chunks <- list()
  read <- 0
  report <- function(condition) {
    if (!inherits(condition, "dendrokit_error")) failed(conditionMessage(condition), read)
  }
  withCallingHandlers(
    repeat {
      chunk <- readBin(connection, "raw", if (length(chunks) == 0) text_start_size else 1048576L)
      if (length(chunk) == 0) break
      if (length(chunks) == 1 && !is.null(check_start)) check_start(chunks[[1]])
      chunks[[length(chunks) + 1L]] <- chunk
      read <- read + length(chunk)
    },
    warning = report, error = report
  )
  if (length(chunks) == 0) return(raw(0))
  unlist(chunks, use.names = FALSE)
}

# Reading stops with R's message; failing_as() names what was read.
stop_reading <- function(message, read) stop(message, call. = FALSE)

# The bytes of a stream (a pipe, a FIFO, /dev/stdin, a device such as
# /dev/zero), decompressed when they start as a compressed file does. The
# stream is opened first: one that cannot be opened has nothing to close.
stream_bytes <- function(connection, subject, call) {
  force(connection)
  on.exit(close(connection))
  decompressed(read_to_end(connection, stop_reading, uncompressed_start_check(call)), subject, call)
}

# A text is refused as soon as its first bytes show that it is none: a
# stream without end (/dev/zero, /dev/urandom) would otherwise be read until
# memory runs out. The first 64 KB are read as a text of their own; a fault
# that the bytes after them cannot mend (a NUL byte, text that no tree text
# begins with) is the text's fault, where a fault of a text that stops too
# early (a tree, quote or comment left open) is left to the whole read.
text_start_size <- 65536L

check_text_start <- function(start, call) {
  refusal <- tryCatch({
    .Call(`_dendrokit_rcpp_readTreeIndexes`, start, FALSE)
    NULL
  }, error = function(error) error)
  if (!is.null(refusal$kind) && isFALSE(refusal$text_ended)) {
    abort(conditionMessage(refusal), call, kind = refusal$kind, position = refusal$position)
  }
}

# The check of a text's start for bytes that may be compressed: compressed
# bytes are checked once decompressed (decompressed_file()).
uncompressed_start_check <- function(call) {
  function(start) if (is.na(compression_of(start))) check_text_start(start, call)
}

# The bytes of a stream or connection, decompressed when they start as a
# compressed file does: written to a temporary file, they go through the
# same decompression as a compressed file.
decompressed <- function(bytes, subject, call) {
  format <- compression_of(bytes[seq_len(min(length(bytes), magic_size))])
  if (is.na(format)) return(bytes)
  path <- tempfile("dendrokit-")
  on.exit(unlink(path))
  writeBin(bytes, path)
  rm(bytes)
  decompressed_file(path, format, subject, call)
}

# The magic bytes that open a gzip, bzip2 or xz file, which gzfile()
# decompresses: gzip's with its one compression method (deflate); bzip2's
# with a block size and the marker of a first block or of the end (so that
# a text starting "BZh" is read as text); xz's whole.
magic_size <- 10L
compression_of <- function(head) {
  starts <- function(...) {
    magic <- c(...)
    length(head) >= length(magic) && all(head[seq_along(magic)] == magic)
  }
  if (starts(as.raw(c(0x1f, 0x8b, 0x08)))) return("gzip")
  if (length(head) >= 4 && head[4] >= charToRaw("1") && head[4] <= charToRaw("9") &&
      (starts(charToRaw("BZh"), head[4], bzip2_block) || starts(charToRaw("BZh"), head[4], bzip2_end))) {
    return("bzip2")
  }
  if (starts(as.raw(c(0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00)))) return("xz")
  NA_character_
}

bzip2_block <- as.raw(c(0x31, 0x41, 0x59, 0x26, 0x53, 0x59))
bzip2_end <- as.raw(c(0x17, 0x72, 0x45, 0x38, 0x50, 0x90))

# The text of a compressed file, decompressed by gzfile(), which also reads
# several concatenated streams. R stops at corrupt data with a warning or an
# error, which names how far the text was read. It stops without a word at
# the end of a file cut short, and at a corrupt bzip2 block: the end of the
# file is checked, and a bzip2 file whose first block gives no text is
# refused.
decompressed_file <- function(path, format, subject, call) {
  refuse <- function(problem, read) {
    where <- if (read > 0) sprintf(", beyond the first %s bytes of its text", format(read, big.mark = ",")) else ""
    abort(sprintf("cannot read `file`: %s could not be decompressed as %s (%s)%s", subject, format, problem, where),
          call)
  }
  connection <- gzfile(path, "rb")
  on.exit(close(connection))
  bytes <- read_to_end(connection, refuse, function(start) check_text_start(start, call))
  if (is_cut_short(path, format, length(bytes))) refuse("the file ends before its compressed data does", length(bytes))
  if (length(bytes) == 0) {
    if (format == "bzip2" && identical(readBin(path, "raw", magic_size)[5:10], bzip2_block)) {
      refuse("its first block gives no text", 0)
    }
    abort(sprintf("cannot read `file`: %s is compressed (%s) and holds no text, so no tree", subject, format), call)
  }
  bytes
}

# Whether a compressed file lacks the end of its last stream. gzip ends a
# stream with the size of its text modulo 2^32, so a last stream that claims
# more text than the whole file gave was cut (the streams before it give
# the rest). bzip2 ends one with a 48-bit marker and a 32-bit checksum, padded
# to a whole byte. xz, whose end R checks, is not looked at.
is_cut_short <- function(path, format, text_size) {
  if (format == "xz") return(FALSE)
  size <- file.size(path)
  last <- min(size, 11)
  connection <- file(path, "rb", raw = TRUE)
  on.exit(close(connection))
  seek(connection, size - last)
  tail <- readBin(connection, "raw", last)
  if (format == "gzip") return(size < 18 || sum(as.numeric(tail[last - 3:0]) * 256^(0:3)) > text_size)
  bits <- function(bytes) as.vector(matrix(as.integer(rawToBits(bytes)), 8)[8:1, ])
  tail_bits <- bits(tail)
  end_bits <- bits(bzip2_end)
  ends_at <- function(padding) {
    start <- length(tail_bits) - padding - 80
    start >= 0 && identical(tail_bits[start + 1:48], end_bits) && !any(tail_bits[start + 80 + seq_len(padding)] == 1L)
  }
  !any(vapply(0:7, ends_at, logical(1)))
}
