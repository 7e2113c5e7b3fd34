#ifndef DENDROKIT_NEWICK_READER_H
#define DENDROKIT_NEWICK_READER_H

// Newick text read into edge rows numbered as ape numbers them: tips 1..n in
// the order they appear, the root n + 1, the other inner nodes in the order
// their '(' opens, and one edge row per node but the root in pre-order (a
// node's row when it begins). One pass over the bytes with an explicit stack
// of open nodes: nesting as deep as the text is long reads without
// recursion.
//
// Grammar (what ape::read.tree() reads): blanks between tokens; bracketed
// comments anywhere, dropped or kept; unquoted labels (underscores kept, as
// ape keeps them; blanks inside one are dropped and its parts joined, as ape
// joins them); single-quoted labels, '' for a quote; lengths after ':' in
// any decimal or exponent form, an empty one read as missing; a label and a
// length on inner nodes and on the root; each tree ended by ';'.
#include "text_cursor.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace dendrokit {

// Nodes while a tree is read: tips by their number (1, 2, ...), inner nodes
// by -(k + 1), k counting the '(' from 0 for the root. Ids are ape's once the
// tips are counted (see ParsedTree::id_of).
typedef int ReadNode;

struct ParsedTree {
  // Edge rows in pre-order: the parent (always an inner node) and child of
  // each, and its length, NaN where the text gives none.
  std::vector<ReadNode> parents;
  std::vector<ReadNode> children;
  std::vector<double> lengths;
  bool any_length = false;
  // The root's length, NaN without one.
  double root_length = std::numeric_limits<double>::quiet_NaN();
  bool has_root_length = false;
  // One label per tip and one per inner node (k order); an absent one is
  // empty.
  std::vector<TextSpan> tip_labels;
  std::vector<TextSpan> node_labels;
  bool any_node_label = false;
  // Bracketed comments, kept when asked for, each with the node it follows:
  // the node whose '(' or label was read last, the root before any.
  struct Comment {
    ReadNode node;
    TextSpan text;
  };
  std::vector<Comment> comments;
  // The tree's name in a Nexus TREES block; empty elsewhere.
  TextSpan name;

  int tip_count() const { return static_cast<int>(tip_labels.size()); }
  int id_of(ReadNode node) const { return node > 0 ? node : tip_count() - node; }
};

// Reads one tree from the cursor (blanks and comments before it included)
// through its ';'. Labels that are no run of the input go to `texts`.
void read_newick_tree(TextCursor& cursor, bool keep_comments, TextArena& texts, ParsedTree& tree);

// Reads the trees of a Newick text up to its end.
void read_newick_trees(TextCursor& cursor, bool keep_comments, TextArena& texts, std::vector<ParsedTree>& trees);

}  // namespace dendrokit

#endif
