/*
 * Opens tree files as one FileSample, hands it to R as an external pointer beside its tip labels,
 * and later reads the per-file counts back through that pointer. R's garbage collector then owns
 * the sample, which a finalizer deletes.
 */
#include "r/file_sample_routines.h"

#include "r/label_vector.h"
#include "r/sample_preorders.h"

#include <cmath>
#include <string>
#include <vector>

namespace dendrokit {

namespace {

// Clears the pointer before deleting, so a second call on the same handle finds null and returns
// instead of freeing twice.
void delete_file_sample(SEXP handle) {
  if (TYPEOF(handle) != EXTPTRSXP) return;
  FileSample* sample = static_cast<FileSample*>(R_ExternalPtrAddr(handle));
  if (sample == nullptr) return;
  R_ClearExternalPtr(handle);
  delete sample;
}

// Doubles, because a std::size_t count can exceed R's integer range.
Rcpp::NumericVector counts_of(const std::vector<std::size_t>& values) {
  Rcpp::NumericVector counts(values.size());
  for (std::size_t at = 0; at < values.size(); ++at) counts[at] = static_cast<double>(values[at]);
  return counts;
}

}  // namespace

SEXP rcpp_openTreeFiles(SEXP paths, SEXP skip, SEXP thin) {
  // The type and length are tested before REAL() reads the value. Writing !(x >= 1) rather than x
  // < 1 also refuses NaN and NA, and the upper bound refuses infinity, which equals its own floor.
  if (TYPEOF(thin) != REALSXP || XLENGTH(thin) != 1 || !(REAL(thin)[0] >= 1) || REAL(thin)[0] != std::floor(REAL(thin)[0]) ||
      REAL(thin)[0] > 9007199254740992.0) {
    Rcpp::stop("`thin` must be a whole number from 1");
  }
  const double every = REAL(thin)[0];
  // Only values from 1 up must be whole: 0, 0.25 and 200 pass, 1.5 does not.
  if (TYPEOF(skip) != REALSXP || XLENGTH(skip) != 1 || !(REAL(skip)[0] >= 0) ||
      (REAL(skip)[0] >= 1 && REAL(skip)[0] != std::floor(REAL(skip)[0])) || REAL(skip)[0] > 9007199254740992.0) {
    Rcpp::stop("`skip` must be a whole number, or a fraction below 1");
  }
  const double burn_in = REAL(skip)[0];
  if (TYPEOF(paths) != STRSXP || XLENGTH(paths) == 0) Rcpp::stop("`paths` must be a character vector of paths");
  std::vector<std::string> files;
  for (R_xlen_t at = 0; at < XLENGTH(paths); ++at) {
    // CHAR(NA_STRING) is the text "NA", which would otherwise be taken for a file name.
    if (STRING_ELT(paths, at) == NA_STRING) Rcpp::stop("`paths` must be a character vector of paths");
    files.emplace_back(CHAR(STRING_ELT(paths, at)));
  }
  // Held by a unique_ptr so that an exception while the labels are built still frees the sample.
  std::unique_ptr<FileSample> sample(new FileSample(std::move(files), burn_in, static_cast<std::size_t>(every)));
  const std::vector<std::string>& labels = sample->tip_labels();
  Rcpp::CharacterVector tip_labels(labels.size());
  for (std::size_t at = 0; at < labels.size(); ++at) SET_STRING_ELT(tip_labels, static_cast<R_xlen_t>(at), read_text_string(labels[at]));
  // The false keeps XPtr from registering its own deleting finalizer beside the one below, whose
  // TRUE makes it run at a normal end of the session too.
  Rcpp::XPtr<FileSample> handle(sample.release(), false, Rf_install("dendrokit_file_sample"));
  R_RegisterCFinalizerEx(handle, delete_file_sample, TRUE);
  return Rcpp::List::create(Rcpp::Named("sample") = handle, Rcpp::Named("labels") = tip_labels);
}

SEXP rcpp_treeFileCounts(SEXP sample) {
  const FileSample& files = file_sample_of(sample);
  return Rcpp::List::create(Rcpp::Named("kept") = counts_of(files.kept_per_file()),
                            Rcpp::Named("skipped") = counts_of(files.skipped_per_file()),
                            Rcpp::Named("thin") = static_cast<double>(files.thinning()),
                            Rcpp::Named("unfinished") = Rcpp::wrap(files.unfinished_per_file()));
}

}  // namespace dendrokit
