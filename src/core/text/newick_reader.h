#ifndef DENDROKIT_NEWICK_READER_H
#define DENDROKIT_NEWICK_READER_H

// Newick text read into edge rows numbered as ape numbers them: tips 1..n in
// the order they appear, the root n + 1, the other inner nodes in the order
// their '(' opens, and one edge row per node but the root in pre-order (a
// node's row when it begins). One pass over the bytes with an explicit stack
// of open nodes: nesting as deep as the text is long reads without
// recursion.
//
// Grammar (what ape::read.tree() reads, and a tree of one node): blanks
// between tokens; bracketed comments anywhere, nested ones included,
// dropped or kept; unquoted labels (underscores kept, as ape keeps them;
// blanks inside one are dropped and its parts joined, as ape joins them);
// single-quoted labels, '' for a quote; lengths after ':' as R's
// as.numeric() reads them (decimals, exponents, hexadecimal, Inf, NaN, NA),
// an empty one read as missing; a label and a length on inner nodes and on
// the root; each tree ended by ';'. A tree without '(' is one node, the
// root, with its label and length ("a;", or ";" for one without a label),
// as write_tree() writes a lone node.
#include "core/text/text_cursor.h"
#include "core/text/tree_selection.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace dendrokit {

// Nodes while a tree is read: tips by their number (1, 2, ...), inner nodes
// by -(k + 1), k counting the '(' from 0 for the root. Ids are ape's once the
// tips are counted (see ParsedTree::id_of). A tree of one node has no tip:
// its root is -1, id 1.
typedef int ReadNode;

struct ParsedTree {
  // Edge rows in pre-order: the parent (always an inner node) and child of
  // each, and its length: NaN where the text gives none, R's NA where it
  // spells NA (missing_lengths.h). As in ape, a tree has lengths when its
  // text has a ':' (outside quotes and comments), empty or not, on any node
  // (the root's included), and none otherwise; `lengths` is empty then.
  std::vector<ReadNode> parents;
  std::vector<ReadNode> children;
  std::vector<double> lengths;
  bool any_length = false;
  // The root's length, when the text gives one that is a number or NA.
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
// `follows_a_tree` says that a tree of the same text came before: text there
// that is no tree is refused as text after the last tree.
void read_newick_tree(TextCursor& cursor, bool keep_comments, bool follows_a_tree, TextArena& texts,
                      ParsedTree& tree);

// What a read does with each tree it keeps, as soon as it is read: empty to
// keep it in the read's vector of trees; else a function given the tree,
// with its labels translated (a Nexus tree's tips numbered in the order
// they appear), which the read lets go after. A read of trees one at a time
// then holds one tree, not all of them.
typedef std::function<void(ParsedTree& tree)> TreeSink;

// Reads the trees of a Newick text up to its end, those that `selection`
// keeps, into `trees` or to `sink`; the others are skipped.
void read_newick_trees(TextCursor& cursor, bool keep_comments, TreeSelection& selection, const TreeSink& sink,
                       TextArena& texts, std::vector<ParsedTree>& trees);

}  // namespace dendrokit

#endif
