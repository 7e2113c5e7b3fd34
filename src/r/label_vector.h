#ifndef DENDROKIT_LABEL_VECTOR_H
#define DENDROKIT_LABEL_VECTOR_H

// Character vectors over a label store (an ALTREP class): R sees an ordinary
// character vector, whose length is known at once and whose element i
// becomes an R string only when it is read. A call that asks for all the
// strings at once (R's data pointer: many internal functions; a copy, which
// R makes to change a vector or to work on it, as match() does; any change
// to an element), or reads as many one at a time as an eighth of them (a
// pass over the vector: ==, c(), a loop), makes them all, once, and keeps
// them, as a plain vector holds them; once a string could have been
// changed, the strings are the labels and the store is let go. Saved and
// sent vectors carry the store's bytes as one raw vector, and come back as
// label vectors again wherever the package is installed: R loads the package
// of a class it does not know when it reads such a vector.
#include <Rcpp.h>

#include "core/labels/label_store.h"

#include <memory>
#include <string_view>

namespace dendrokit {

// Makes the class known to R as dendrokit's, held by the native library at
// the path `library` (R finds a library's DllInfo by its path): the
// package's .onLoad calls it, before any vector is made or read. Refuses
// anything but the path (one string) of a loaded library; once the class is
// known, later calls do nothing else.
SEXP rcpp_registerLabelVectors(SEXP library);

// The R string of a text that a reader read: UTF-8 where its bytes are,
// Latin-1 otherwise (utf8_text.h). R's allocation may jump.
SEXP read_text_string(std::string_view text);

// A label vector of `labels`, which it takes over. Only R's allocation can
// fail here, and it jumps rather than throws: call it where a jump is caught
// (unwindProtect); `labels` stays the caller's until the vector holds it.
SEXP label_vector(std::unique_ptr<LabelSlice>& labels);

// Makes and keeps every string of `x`, if it is a label vector, so that its
// strings keep their addresses for as long as it lives; returns `x`. Other
// vectors are left as they are. R's allocation may jump, as above.
SEXP make_label_strings(SEXP x);

// `labels` (NULL or a character vector; anything else is refused) as an
// ordinary character vector: a label vector's strings (those it keeps, or
// made from its store) in a new vector with its attributes; the label vector
// keeps no more strings than it did. Any other vector as it is.
SEXP rcpp_plainLabels(SEXP labels);

// Whether `labels` (NULL or a character vector; anything else is refused)
// is a label vector that still reads its store: its labels are then the
// bytes that were read, which need no check of their encoding.
SEXP rcpp_hasStoredLabels(SEXP labels);

// The labels behind `x` when it is a label vector whose strings have not
// been open to change; nullptr for any other value.
const LabelSlice* stored_labels(SEXP x);

}  // namespace dendrokit

#endif
