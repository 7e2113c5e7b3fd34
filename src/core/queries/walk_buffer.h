#ifndef DENDROKIT_WALK_BUFFER_H
#define DENDROKIT_WALK_BUFFER_H

#include <boost/container/small_vector.hpp>

namespace dendrokit {

// Most paths are short and most subtrees small (half the nodes of a binary
// tree are leaves), so climbs and walks collect ids on the machine stack
// and move to the heap only when they outgrow it.
template <typename T>
using WalkBuffer = boost::container::small_vector<T, 64>;

}  // namespace dendrokit

#endif
