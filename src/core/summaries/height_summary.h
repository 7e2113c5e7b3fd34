#ifndef DENDROKIT_HEIGHT_SUMMARY_H
#define DENDROKIT_HEIGHT_SUMMARY_H

// The summary of the heights (or ages) of one clade over the trees of a
// sample: their mean and median as R's mean() and median() take them, and
// their 95% HPD interval, the shortest that holds round(0.95 k) + 1 of k
// sorted heights (as coda::HPDinterval() takes it). Without R.
//
// Only the lowest and highest few heights need sorting: an HPD interval of
// k heights and g gaps starts among the k - g lowest and ends among the
// k - g highest, and the median is one or two order statistics. A counting
// pass into buckets of equal width finds them, and only the buckets that
// hold them are ordered (selection over all the heights where the buckets
// cannot split them). So a clade held by every tree of a large sample costs
// a few linear passes, not a sort.
#include <cstddef>

namespace dendrokit {

struct HeightSummary {
  double mean;
  double median;
  double lower;
  double upper;
};

// The summary of values[0, count), which it reorders; every field NaN when
// count is 0 or a value is NaN.
HeightSummary summarise_heights(double* values, std::size_t count);

}  // namespace dendrokit

#endif
