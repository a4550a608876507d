#pragma once
// The value kinds of the tableau: move vectors, sets of move vectors (edge
// labels) and the labelled graph that holds prestates and states.
//
// A move vector gives every agent of the run one move. With n moves per agent
// and k agents it is stored as one integer in radix n, the first (smallest)
// agent's move most significant, so the integer order is the vector order.

#include "formula/Formula.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

using move = std::uint64_t;
using movec_code = std::uint64_t;

// The list form of a move vector: (agent, move) pairs, agents ascending.
using move_vector = std::vector<std::pair<agent, move>>;

// All move vectors over `agents` with moves 0 to radix - 1.
struct movec_space {
  std::vector<agent> agents; // ascending
  move radix = 1;
  movec_code count = 1; // radix to the power of the number of agents

  // Throws std::length_error when the count cannot be represented.
  static movec_space make(std::vector<agent> agents, move radix);
  move move_at(movec_code v, std::size_t agent_index) const;
  move_vector decode(movec_code v) const;
  movec_code encode(const move_vector& mv) const;
};

// A set of move vectors. Every label is built by inserting its vectors in
// ascending order, so its tree shape is a function of its size alone; the
// vectors are kept as a sorted array and the shape is only recomputed when
// two labels of different sizes must be compared as trees.
struct label {
  std::shared_ptr<const movec_space> space; // null for the empty label
  std::vector<movec_code> vectors;          // ascending
  // Labels made together with the same nonzero number split one state's
  // move vectors: they are pairwise disjoint.
  std::uint64_t partition = 0;

  bool contains(movec_code v) const;
};
using label_ptr = std::shared_ptr<const label>;

// A fresh nonzero number for the labels of one partition.
std::uint64_t new_label_partition();

// The empty label, the default label of an edge.
const label_ptr& empty_label();

namespace Modules {
// Tree comparison of two labels (shape first, as for every set tree).
int compare_labels(const label& a, const label& b);
// Tree equality of two labels.
bool same_label(const label_ptr& a, const label_ptr& b);
} // namespace Modules

using vertex_id = std::uint32_t;

// A directed graph with labelled edges. Vertices are numbers; their names,
// which order the successor lists, come from a table shared with the store.
//
// Out-edges are flat arrays, appended to as edges come and sorted (and freed
// of repeats) only when a reader needs their order. Removing a vertex leaves
// the edges into it in its predecessors' arrays: every reader skips an edge
// whose destination is gone, and the next sort drops it.
class tableau_graph {
public:
  struct out_edge {
    vertex_id dest;
    label_ptr lab;
  };
  struct in_edge {
    vertex_id source;
    label_ptr lab;
  };
  // Out-edges ascend by (destination name as bytes, label by tree
  // comparison).
  struct out_less {
    const std::vector<std::string>* names;
    const std::vector<std::uint64_t>* name_keys; // see name_key
    bool operator()(const out_edge& a, const out_edge& b) const;
  };

  // A graph that keeps no sources (see sources_of) saves their memory and
  // finds in-edges by looking at every vertex.
  explicit tableau_graph(const std::vector<std::string>* names,
                         bool keep_sources = true)
      : names_(names), keep_sources_(keep_sources) {}

  void clear();
  // Exchanges vertices and edges with other; each keeps its name table.
  void swap_contents(tableau_graph& other);
  void add_vertex(vertex_id v);
  void add_edge(vertex_id source, vertex_id dest) {
    add_edge(source, empty_label(), dest);
  }
  // Adding an edge that is already there (same destination, equal label)
  // changes nothing.
  void add_edge(vertex_id source, const label_ptr& lab, vertex_id dest);
  // Replaces every out-edge of source (which must be in the graph).
  void set_out_edges(vertex_id source, std::vector<out_edge> edges);
  void remove_vertex(vertex_id v);
  void remove_edge(vertex_id source, const label_ptr& lab, vertex_id dest);
  // The lowest-labelled edge from source to dest, or null.
  const out_edge* find_edge(vertex_id source, vertex_id dest) const;

  bool contains(vertex_id v) const {
    return v < slots_.size() && slots_[v].present;
  }
  std::size_t vertex_count() const { return count_; }
  std::size_t edge_count() const;

  // The out-edges of v in their order; empty for a vertex not in the graph.
  std::vector<out_edge> out_edges(vertex_id v) const;
  // Calls f on each out-edge of v, in order.
  template <class F> void for_each_out_edge(vertex_id v, F&& f) const {
    if (!contains(v))
      return;
    normalize(v);
    for (const out_edge& e : slots_[v].out)
      if (contains(e.dest))
        f(e);
  }
  // Calls f on each out-edge of v in no particular order, an edge possibly
  // more than once: for readers that only collect labels or destinations.
  template <class F> void for_each_out_edge_unordered(vertex_id v, F&& f) const {
    if (!contains(v))
      return;
    for (const out_edge& e : slots_[v].out)
      if (contains(e.dest))
        f(e);
  }
  // Every edge into v, ascending by source number.
  std::vector<in_edge> in_edges(vertex_id v) const;
  // Vertices that had an edge into v at some time: a superset of v's
  // predecessors, possibly with repeats, for callers that check each one.
  // Only for a graph that keeps sources.
  const std::vector<vertex_id>& sources_of(vertex_id v) const;

  // The container's own order: ascending vertex number.
  template <class F> void for_each_vertex(F&& f) const {
    for (vertex_id v = 0; v < slots_.size(); ++v)
      if (slots_[v].present)
        f(v);
  }
  std::vector<vertex_id> vertices() const;

private:
  // In-edges are not indexed: a vertex keeps the sources of the edges once
  // added into it, and readers check that the edge still exists.
  struct slot {
    bool present = false;
    bool removed = false; // was present once
    bool sorted = true;   // out is in order, without repeats or dead edges
    std::vector<out_edge> out;
    std::vector<vertex_id> sources;
  };
  // Sorts v's out-edges, dropping repeats and edges to removed vertices.
  void normalize(vertex_id v) const;
  void note_source(vertex_id source, vertex_id dest);
  out_less order() const { return out_less{names_, &name_keys_}; }

  // The first eight bytes of a name, big-endian: comparing keys compares
  // names as bytes, unless both names share those eight bytes.
  static std::uint64_t name_key(const std::string& name);

  const std::vector<std::string>* names_;
  bool keep_sources_;
  std::vector<std::uint64_t> name_keys_;
  // Sorting on demand changes no observable content, so readers may do it.
  mutable std::vector<slot> slots_;
  std::size_t count_ = 0;
};

} // namespace vorn
