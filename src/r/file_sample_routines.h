#ifndef DENDROKIT_FILE_SAMPLE_ROUTINES_H
#define DENDROKIT_FILE_SAMPLE_ROUTINES_H

// The R side of a sample of trees read from files (core/summaries/
// file_sample.h): the routine that opens one, whose handle the summaries
// take in place of a list of trees, and what a pass tells of its files.
// Each reads nothing but its arguments and inserts nothing into an index.
#include <Rcpp.h>

namespace dendrokit {

// A sample of the plain files at `paths` (a character vector), read tree by
// tree at each pass of a summary (file_sample.h): each file from its burn-in
// `skip` (a count, or a fraction in (0, 1) of its trees), every `thin`-th
// tree. Reads the first kept tree: list(sample, labels), the sample's handle
// and the tip labels by which it codes tips. Checks `thin`, `skip`, `paths`.
SEXP rcpp_openTreeFiles(SEXP paths, SEXP skip, SEXP thin);

// The trees each file of a file sample gave at its last pass, each file's
// burn-in, and the warning of each Nexus file found unfinished ("" for
// others): list(kept, skipped, thin, unfinished).
SEXP rcpp_treeFileCounts(SEXP sample);

}  // namespace dendrokit

#endif
