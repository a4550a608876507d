#include "tableau/Graph.hpp"

#include <algorithm>
#include <stdexcept>

namespace vorn {

std::uint64_t tableau_graph::name_key(const std::string& name) {
  std::uint64_t key = 0;
  // Short names are padded with zero bytes, so "S1" gives 0x5331000000000000 and sorts before
  // "S10", which sorts before "S2". The cast to unsigned char keeps high bytes from being
  // sign-extended.
  for (std::size_t i = 0; i < 8; ++i)
    key = key << 8 |
          (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return key;
}

bool tableau_graph::out_less::operator()(const out_edge& a,
                                         const out_edge& b) const {
  if (a.dest != b.dest) {
    std::uint64_t ka = (*name_keys)[a.dest], kb = (*name_keys)[b.dest];
    if (ka != kb)
      return ka < kb;
    // Full names are compared only when the first eight bytes tie.
    if (int c = (*names)[a.dest].compare((*names)[b.dest]); c != 0)
      return c < 0;
  }
  if (a.lab == b.lab)
    return false;
  return compare_labels(*a.lab, *b.lab) < 0;
}

void tableau_graph::check_unshared() const {
  if (viewed_ || shared_with_view_)
    throw std::logic_error("the edges of this graph are shared with a view");
}

void tableau_graph::clear() {
  flags_.clear();
  edges_.clear();
  labels_.clear();
  name_keys_.clear();
  viewed_ = nullptr;
  shared_with_view_ = false;
  count_ = 0;
}

void tableau_graph::add_vertex(vertex_id v) {
  if (contains(v))
    return;
  check_unshared();
  if (v >= flags_.size()) {
    flags_.resize(v + 1, 0);
    edges_.resize(v + 1);
    name_keys_.resize(v + 1);
  }
  // A vertex back after its removal must not get back the edges that led
  // into it before.
  auto drop_edges_from = [&](vertex_id source) {
    if (source != v && (contains(source) || is_bypassed(source)))
      std::erase_if(edges_[source].out,
                    [v](const out_edge& e) { return e.dest == v; });
  };
  if (keep_sources_)
    for (vertex_id source : edges_[v].sources)
      drop_edges_from(source);
  else if (flags_[v] & removed_flag)
    for (vertex_id source = 0; source < flags_.size(); ++source)
      drop_edges_from(source);
  edges_[v] = edges_of_vertex{};
  flags_[v] = present_flag;
  name_keys_[v] = name_key((*names_)[v]);
  ++count_;
}

void tableau_graph::note_source(vertex_id source, vertex_id dest) {
  if (!keep_sources_)
    return;
  auto& sources = edges_[dest].sources;
  if (sources.empty() || sources.back() != source)
    sources.push_back(source);
}

void tableau_graph::add_edge(vertex_id source, const label_ptr& lab,
                             vertex_id dest) {
  check_unshared();
  if (labels_.empty() || labels_.back() != lab)
    labels_.push_back(lab);
  add_edge(source, label_ref(lab), dest);
}

void tableau_graph::view_of(tableau_graph& base) {
  clear();
  // The vertices on an edge: a lone vertex is left out, as a copy of the
  // edges would leave it.
  flags_.assign(base.flags_.size(), 0);
  auto take = [&](vertex_id v) {
    if (!flags_[v]) {
      flags_[v] = present_flag;
      ++count_;
    }
  };
  base.for_each_vertex([&](vertex_id v) {
    for (const out_edge& e : base.edges_[v].out)
      if (base.contains(e.dest)) {
        take(v);
        take(e.dest);
      }
  });
  viewed_ = &base;
  base.shared_with_view_ = true;
}

void tableau_graph::add_edge(vertex_id source, label_ref lab,
                             vertex_id dest) {
  check_unshared();
  add_vertex(source);
  add_vertex(dest);
  edges_of_vertex& s = edges_[source];
  s.out.push_back(out_edge{dest, lab});
  s.sorted = s.out.size() == 1;
  note_source(source, dest);
}

void tableau_graph::set_out_edges(vertex_id source,
                                  std::vector<out_edge> edges) {
  check_unshared();
  for (const out_edge& e : edges) {
    add_vertex(e.dest);
    note_source(source, e.dest);
  }
  edges_of_vertex& s = edges_[source];
  s.out = std::move(edges);
  s.sorted = s.out.size() <= 1;
}

void tableau_graph::put_in_order(std::vector<out_edge>& edges) const {
  std::stable_sort(edges.begin(), edges.end(), order());
  auto same = [](const out_edge& a, const out_edge& b) {
    return a.dest == b.dest && same_label(a.lab, b.lab);
  };
  edges.erase(std::unique(edges.begin(), edges.end(), same), edges.end());
}

void tableau_graph::normalize(vertex_id v) const {
  edges_of_vertex& s = edges_at(v);
  if (s.sorted)
    return;
  // Shared edges keep those to vertices that the other graph still has.
  if (!viewed_ && !shared_with_view_)
    std::erase_if(s.out, [this](const out_edge& e) {
      return !contains(e.dest) && !is_bypassed(e.dest);
    });
  put_in_order(s.out);
  s.sorted = true;
}

bool tableau_graph::leads_to_bypassed(vertex_id v) const {
  const std::vector<out_edge>& out = edges_at(v).out;
  return std::any_of(out.begin(), out.end(),
                     [this](const out_edge& e) { return is_bypassed(e.dest); });
}

// The order in which edges past a bypassed vertex are read is the order in
// which they would be written: v's edges in order, and for each the bypassed
// vertex's own edges in order. Sorting that sequence stably gives the order
// of the edges as if they had been written out.
std::vector<tableau_graph::out_edge>
tableau_graph::edges_past_bypassed(vertex_id v) const {
  std::vector<out_edge> edges;
  for (const out_edge& e : edges_at(v).out) {
    if (!is_bypassed(e.dest)) {
      if (contains(e.dest))
        edges.push_back(e);
      continue;
    }
    normalize(e.dest);
    for (const out_edge& past : edges_at(e.dest).out)
      if (contains(past.dest))
        edges.push_back(out_edge{past.dest, e.lab});
  }
  put_in_order(edges);
  return edges;
}

void tableau_graph::remove_edge(vertex_id source, label_ref lab,
                                vertex_id dest) {
  check_unshared();
  if (!contains(source) || !contains(dest))
    return;
  std::erase_if(edges_[source].out, [&](const out_edge& e) {
    return e.dest == dest && same_label(e.lab, lab);
  });
}

void tableau_graph::remove_vertex(vertex_id v) {
  if (!contains(v) && !is_bypassed(v))
    return;
  if (contains(v))
    --count_;
  flags_[v] = removed_flag;
  // The sources stay: they find the edges to drop if v comes back. Shared
  // edges stay whole.
  if (!viewed_ && !shared_with_view_) {
    edges_[v].out = std::vector<out_edge>();
    edges_[v].sorted = true;
  }
}

void tableau_graph::bypass_vertex(vertex_id v) {
  if (!contains(v))
    return;
  // Its edges are read past it in order: sorting them once now spares
  // every reader.
  normalize(v);
  flags_[v] = removed_flag | bypassed_flag;
  --count_;
}

const tableau_graph::out_edge* tableau_graph::find_edge(vertex_id source,
                                                        vertex_id dest) const {
  if (!contains(source) || !contains(dest))
    return nullptr;
  normalize(source);
  // The empty label is the least label: the first edge at or after
  // (dest, empty) is the lowest-labelled edge to dest, if there is one.
  const std::vector<out_edge>& out = edges_at(source).out;
  auto it = std::lower_bound(out.begin(), out.end(),
                             out_edge{dest, empty_label()}, order());
  return it != out.end() && it->dest == dest ? &*it : nullptr;
}

bool tableau_graph::bypassed_leads_to(vertex_id b, vertex_id v) const {
  if (!is_bypassed(b))
    return false;
  normalize(b);
  const std::vector<out_edge>& out = edges_at(b).out;
  auto it = std::lower_bound(out.begin(), out.end(),
                             out_edge{v, empty_label()}, order());
  return it != out.end() && it->dest == v;
}

std::vector<tableau_graph::out_edge>
tableau_graph::out_edges(vertex_id v) const {
  std::vector<out_edge> out;
  for_each_out_edge(v, [&](const out_edge& e) { out.push_back(e); });
  return out;
}

const std::vector<vertex_id>& tableau_graph::sources_of(vertex_id v) const {
  static const std::vector<vertex_id> none;
  return contains(v) || is_bypassed(v) ? edges_at(v).sources : none;
}

std::vector<vertex_id> tableau_graph::vertices() const {
  std::vector<vertex_id> vs;
  for_each_vertex([&](vertex_id v) { vs.push_back(v); });
  return vs;
}

} // namespace vorn
