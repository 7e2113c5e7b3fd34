#ifndef DENDROKIT_NODE_CHECKS_H
#define DENDROKIT_NODE_CHECKS_H

// The checks by which the lineage and pruning queries take an id: only the
// ids of the tree, each other id refused with a Refusal that names it
// and says why, in this order: an id with no entry in the index; an id that
// no edge row names (only the common-ancestor query added it); an id the
// root does not reach; an id with an id on its way up (itself included)
// that is the child of more than one edge row, named in the message.
#include "core/index/tree_index.h"

#include <cstdint>

namespace dendrokit {

// Raises the refusal of an id whose slot (none if it has none) is not
// covered, with the first reason above that applies.
[[noreturn]] void refuse_node(const TreeIndex& index, int id, std::uint32_t slot);

// The covered slot of `id`; refused ids end the call.
inline std::uint32_t tree_slot(const TreeIndex& index, int id) {
  const std::uint32_t slot = index.slots.find(id);
  if (!index.jumps.covers(slot)) refuse_node(index, id, slot);
  return slot;
}

// The slot of `id` when it heads a proper subtree; refused ids end the
// call, and so does a covered id with an id below it that is the child of
// more than one edge row.
std::uint32_t clade_slot(const TreeIndex& index, int id);

}  // namespace dendrokit

#endif
