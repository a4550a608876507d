#pragma once
// The labelled graph that holds prestates and states.

#include "tableau/Labels.hpp"
#include "tableau/Vertex.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// A directed graph with labelled edges. Vertices are numbers; their names,
// which order the successor lists, come from a table shared with the store.
//
// Out-edges are flat arrays, appended to as edges come and sorted (and freed
// of repeats) only when a reader needs their order. Removing a vertex leaves
// the edges into it in its predecessors' arrays: every reader skips an edge
// whose destination is gone, and the next sort drops it.
//
// A bypassed vertex leaves the graph but keeps its out-edges: an edge into
// it reads as edges, with that edge's label, to each of its successors still
// in the graph. The edges past it are never written out, so that a vertex
// with m predecessors and n successors costs m + n edges rather than m * n.
// Its successors are read as they are: they are never bypassed themselves.
class tableau_graph {
public:
  // Labels are held by the graph (see label_ref).
  struct out_edge {
    vertex_id dest;
    label_ref lab;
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
  void add_vertex(vertex_id v);
  void add_edge(vertex_id source, vertex_id dest) {
    add_edge(source, empty_label(), dest);
  }
  // Adding an edge that is already there (same destination, equal label)
  // changes nothing.
  void add_edge(vertex_id source, const label_ptr& lab, vertex_id dest);
  // The same with a label that this graph holds already.
  void add_edge(vertex_id source, label_ref lab, vertex_id dest);
  // Replaces every out-edge of source (which must be in the graph). The
  // graph holds no label given here: each must be a label of an edge of
  // this graph, or be held by the caller as long as the graph uses it.
  void set_out_edges(vertex_id source, std::vector<out_edge> edges);
  // Makes this graph a view of base as it is now: the vertices on its
  // edges, and base's very edges, shared rather than copied. Base must
  // outlive the view; from now on both only remove and bypass vertices
  // (base keeps the edges of those it removes, for the view). Adding to
  // either, or removing an edge, throws std::logic_error.
  void view_of(tableau_graph& base);
  void remove_vertex(vertex_id v);
  // Takes v out of the graph as remove_vertex does, but keeps its out-edges
  // for the edges into it to lead past it (see above).
  void bypass_vertex(vertex_id v);
  void remove_edge(vertex_id source, label_ref lab, vertex_id dest);
  // The lowest-labelled edge from source to dest, or null. Only for edges
  // as they were added: an edge past a bypassed vertex is never found.
  const out_edge* find_edge(vertex_id source, vertex_id dest) const;

  bool contains(vertex_id v) const {
    return v < flags_.size() && (flags_[v] & present_flag);
  }
  bool is_bypassed(vertex_id v) const {
    return v < flags_.size() && (flags_[v] & bypassed_flag);
  }
  // Whether the bypassed vertex b has an edge into v.
  bool bypassed_leads_to(vertex_id b, vertex_id v) const;
  std::size_t vertex_count() const { return count_; }

  // The out-edges of v in their order; empty for a vertex not in the graph.
  std::vector<out_edge> out_edges(vertex_id v) const;
  // Calls f on each out-edge of v, in order. Edges past bypassed vertices
  // are put in order as they are read, which costs a sort.
  template <class F> void for_each_out_edge(vertex_id v, F&& f) const {
    if (!contains(v))
      return;
    normalize(v);
    if (!leads_to_bypassed(v)) {
      for (const out_edge& e : edges_at(v).out)
        if (contains(e.dest))
          f(e);
      return;
    }
    for (const out_edge& e : edges_past_bypassed(v))
      if (contains(e.dest))
        f(e);
  }
  // Calls f on each out-edge of v in no particular order, an edge possibly
  // more than once: for readers that only collect labels or destinations.
  template <class F> void for_each_out_edge_unordered(vertex_id v, F&& f) const {
    if (!contains(v))
      return;
    for (const out_edge& e : edges_at(v).out) {
      if (contains(e.dest))
        f(e);
      else if (is_bypassed(e.dest))
        for (const out_edge& past : edges_at(e.dest).out)
          if (contains(past.dest))
            f(out_edge{past.dest, e.lab});
    }
  }
  // Calls f on each out-edge of v as it was added, an edge into a bypassed
  // vertex included as it is, in no particular order: for readers that
  // follow bypassed vertices themselves.
  template <class F> void for_each_added_out_edge(vertex_id v, F&& f) const {
    if (!contains(v))
      return;
    for (const out_edge& e : edges_at(v).out)
      if (contains(e.dest) || is_bypassed(e.dest))
        f(e);
  }
  // Calls f on the label of each out-edge of v that leads, directly or past
  // a bypassed vertex, to at least one vertex of the graph that accepts; in
  // no particular order, a label possibly more than once. Cheaper than
  // reading every edge past a bypassed vertex.
  template <class Accept, class F>
  void for_each_out_label(vertex_id v, Accept&& accept, F&& f) const {
    if (!contains(v))
      return;
    for (const out_edge& e : edges_at(v).out) {
      if (contains(e.dest)) {
        if (accept(e.dest))
          f(e.lab);
      } else if (is_bypassed(e.dest)) {
        for (const out_edge& past : edges_at(e.dest).out)
          if (contains(past.dest) && accept(past.dest)) {
            f(e.lab);
            break;
          }
      }
    }
  }
  // Vertices that had an edge into v at some time: a superset of v's
  // predecessors, possibly with repeats, for callers that check each one.
  // Only for a graph that keeps sources. A bypassed vertex among them
  // stands for its own sources, which sources_of gives too.
  const std::vector<vertex_id>& sources_of(vertex_id v) const;
  // The container's own order: ascending vertex number.
  template <class F> void for_each_vertex(F&& f) const {
    for (vertex_id v = 0; v < flags_.size(); ++v)
      if (flags_[v] & present_flag)
        f(v);
  }
  std::vector<vertex_id> vertices() const;

private:
  // In-edges are not indexed: a vertex keeps the sources of the edges once
  // added into it, and readers check that the edge still exists.
  struct edges_of_vertex {
    bool sorted = true; // out is in order, without repeats or dead edges
    std::vector<out_edge> out;
    std::vector<vertex_id> sources;
  };
  // A vertex's own state in this graph, as bits.
  static constexpr std::uint8_t present_flag = 1;
  static constexpr std::uint8_t removed_flag = 2;  // was present once
  static constexpr std::uint8_t bypassed_flag = 4; // out, its edges kept
  edges_of_vertex& edges_at(vertex_id v) const {
    return viewed_ ? viewed_->edges_[v] : edges_[v];
  }
  // Sorts v's out-edges, dropping repeats and, unless the edges are shared
  // with a view, edges to removed vertices (not those to bypassed ones).
  void normalize(vertex_id v) const;
  // Throws unless this graph may still add and remove edges.
  void check_unshared() const;
  bool leads_to_bypassed(vertex_id v) const;
  // Sorts edges and drops their repeats.
  void put_in_order(std::vector<out_edge>& edges) const;
  // v's out-edges with each edge into a bypassed vertex replaced by the
  // edges past it, in order; v's own edges must be in order.
  std::vector<out_edge> edges_past_bypassed(vertex_id v) const;
  void note_source(vertex_id source, vertex_id dest);
  out_less order() const {
    return out_less{names_, viewed_ ? &viewed_->name_keys_ : &name_keys_};
  }

  // The first eight bytes of a name, big-endian: comparing keys compares
  // names as bytes, unless both names share those eight bytes.
  static std::uint64_t name_key(const std::string& name);

  const std::vector<std::string>* names_;
  bool keep_sources_;
  // Every label of an edge ever added, once per run of adds with one label.
  std::vector<label_ptr> labels_;
  std::vector<std::uint8_t> flags_;
  // Empty in a view, which reads the viewed graph's.
  std::vector<std::uint64_t> name_keys_;
  // Sorting on demand changes no observable content, so readers may do it;
  // a view sorts the edges of the graph it views.
  mutable std::vector<edges_of_vertex> edges_;
  const tableau_graph* viewed_ = nullptr;
  bool shared_with_view_ = false;
  std::size_t count_ = 0;
};

} // namespace vorn
