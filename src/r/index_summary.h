#ifndef DENDROKIT_INDEX_SUMMARY_H
#define DENDROKIT_INDEX_SUMMARY_H

// What a tree index's R object records of a fresh build, so that printing it
// and the queries' default bound cost nothing later.
#include <Rcpp.h>

namespace dendrokit {

// Of the handle's index: the number of distinct ids that its edge rows and
// its root name (the ids with an entry), the smallest and the largest of them that is not NA (both
// NA when NA is the only one), as a double vector. Asked right after the
// build, before any query has inserted an entry.
SEXP rcpp_summarizeIndex(SEXP tree);

}  // namespace dendrokit

#endif
