/*
 * Encodes move vectors as numbers, compares the labels made of them, and keeps the graph whose
 * edges carry those labels. A movec_space treats a vector as the digits of a number in base radix,
 * one digit per agent, so a label can be a plain sorted array of codes. Label comparison acts as
 * if each array were a balanced tree, working out the tree's shape from its size alone. The graph
 * uses that order when it sorts the edges of a vertex, which it delays until a reader needs them
 * in order or without repeats.
 */
#include "tableau/Modules.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace vorn {

movec_space movec_space::make(std::vector<agent> agents, move radix) {
  movec_space s;
  s.radix = radix;
  s.count = 1;
  for (std::size_t i = 0; i < agents.size(); ++i) {
    // Testing before the multiplication keeps count at or below 2^62, so it cannot overflow. Two
    // agents with radix 3 give 9 vectors; no agents give one, the empty vector.
    if (s.count > (movec_code{1} << 62) / radix)
      throw std::length_error("too many move vectors");
    s.count *= radix;
  }
  s.agents = std::move(agents);
  return s;
}

// The last agent is the lowest digit, so the digits after agent_index are divided away first. With
// three agents and radix 3, code 16 has digits 1, 2, 1: for index 1 one division leaves 5, and 5 %
// 3 is 2. The index must be below the number of agents.
move movec_space::move_at(movec_code v, std::size_t agent_index) const {
  for (std::size_t i = agents.size() - 1; i > agent_index; --i)
    v /= radix;
  return v % radix;
}

move_vector movec_space::decode(movec_code v) const {
  move_vector mv(agents.size());
  // Digits come off lowest first, so the agents are filled from last to first. Testing before the
  // decrement lets the unsigned index stop after 0.
  for (std::size_t i = agents.size(); i-- > 0;) {
    mv[i] = {agents[i], v % radix};
    v /= radix;
  }
  return mv;
}

// Agent names in mv are ignored: its entries must be in the order of agents, with moves below
// radix, for decode to give them back. Moves 1, 2, 1 with radix 3 go through 1 and 5 to 16.
movec_code movec_space::encode(const move_vector& mv) const {
  movec_code v = 0;
  for (const auto& [a, m] : mv)
    v = v * radix + m;
  return v;
}

bool label::contains(movec_code v) const {
  return std::binary_search(vectors.begin(), vectors.end(), v);
}

std::uint64_t new_label_partition() {
  // Numbers start at 1, which leaves 0 for labels that belong to no partition.
  static std::uint64_t last = 0;
  return ++last;
}

const label_ptr& empty_label() {
  static const label_ptr empty = std::make_shared<const label>();
  return empty;
}

namespace Modules {
namespace {

// The shape that inserting 0, 1, ..., size - 1 in this order gives, with the
// same rebalancing as every set tree. Nodes are the in-order positions.
struct shape {
  // Links are node numbers, with -1 for no child.
  std::vector<std::int32_t> left, right, height;
  std::int32_t root = -1;

  explicit shape(std::size_t size)
      : left(size, -1), right(size, -1), height(size, 1) {
    // The root is taken again after each insertion because a rotation can replace it: sizes 1 to 3
    // have root 0, and the fourth insertion makes it 1.
    for (std::size_t i = 0; i < size; ++i)
      root = insert_last(root, static_cast<std::int32_t>(i));
  }

  int h(std::int32_t n) const { return n < 0 ? 0 : height[n]; }
  // Nodes are rewritten in place, and the height is read from the children, so these must be
  // finished before their parent.
  std::int32_t make(std::int32_t l, std::int32_t v, std::int32_t r) {
    left[v] = l;
    right[v] = r;
    height[v] = 1 + std::max(h(l), h(r));
    return v;
  }
  std::int32_t rebalance(std::int32_t l, std::int32_t v, std::int32_t r) {
    // A height difference of 2 is tolerated. Changing this limit would change the shapes, and with
    // them the order of labels of different sizes.
    if (h(l) > h(r) + 2) {
      std::int32_t ll = left[l], lr = right[l];
      if (h(ll) >= h(lr))
        return make(ll, l, make(lr, v, r));
      std::int32_t lrl = left[lr], lrr = right[lr];
      return make(make(ll, l, lrl), lr, make(lrr, v, r));
    }
    if (h(r) > h(l) + 2) {
      // The links of r are read out before make overwrites them. If the outer child is at least as
      // high as the inner one, a single rotation is enough; otherwise the inner child becomes the
      // new top.
      std::int32_t rl = left[r], rr = right[r];
      if (h(rr) >= h(rl))
        return make(make(l, v, rl), r, rr);
      std::int32_t rll = left[rl], rlr = right[rl];
      return make(make(l, v, rll), rl, make(rlr, r, rr));
    }
    return make(l, v, r);
  }
  // x is greater than every node, so it goes down the right spine.
  std::int32_t insert_last(std::int32_t t, std::int32_t x) {
    if (t < 0)
      return make(-1, x, -1);
    return rebalance(left[t], t, insert_last(right[t], x));
  }
};

const shape& shape_of(std::size_t size) {
  // Each shape is owned through a pointer in the map, so a reference handed out stays valid when
  // another size is added. compare_labels holds two of them at once.
  static std::map<std::size_t, std::unique_ptr<shape>> cache;
  auto& s = cache[size];
  if (!s)
    s = std::make_unique<shape>(size);
  return *s;
}

int compare_nodes(const label& a, const shape& sa, std::int32_t na,
                  const label& b, const shape& sb, std::int32_t nb) {
  // A missing subtree comes before a present one, so shape can outweigh values: {5, 6, 7} comes
  // before {1, 2, 3, 4}, because the root of three nodes has no left child and the root of four
  // has one.
  if (na < 0 || nb < 0)
    return na < 0 ? (nb < 0 ? 0 : -1) : 1;
  if (int c = compare_nodes(a, sa, sa.left[na], b, sb, sb.left[nb]); c != 0)
    return c;
  movec_code x = a.vectors[na], y = b.vectors[nb];
  if (x != y)
    return x < y ? -1 : 1;
  return compare_nodes(a, sa, sa.right[na], b, sb, sb.right[nb]);
}

} // namespace

int compare_labels(const label& a, const label& b) {
  if (&a == &b)
    return 0;
  if (a.vectors.empty() || b.vectors.empty()) // the empty tree comes first
    return a.vectors.empty() ? (b.vectors.empty() ? 0 : -1) : 1;
  if (a.vectors.size() == b.vectors.size()) {
    // Same shape: the tree comparison is the in-order (sorted) comparison.
    auto [ia, ib] = std::mismatch(a.vectors.begin(), a.vectors.end(),
                                  b.vectors.begin());
    if (ia == a.vectors.end())
      return 0;
    return *ia < *ib ? -1 : 1;
  }
  const shape& sa = shape_of(a.vectors.size());
  const shape& sb = shape_of(b.vectors.size());
  return compare_nodes(a, sa, sa.root, b, sb, sb.root);
}

bool same_label(const label_ptr& a, const label_ptr& b) {
  // Labels of different sizes cannot be equal, so the size test avoids working out any shapes
  // here.
  return a == b || (a->vectors.size() == b->vectors.size() &&
                    compare_labels(*a, *b) == 0);
}

} // namespace Modules

std::uint64_t tableau_graph::name_key(const std::string& name) {
  std::uint64_t key = 0;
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
    // Distinct vertices with equal names fall through and are ordered by their labels.
    if (int c = (*names)[a.dest].compare((*names)[b.dest]); c != 0)
      return c < 0;
  }
  if (a.lab == b.lab)
    return false;
  return Modules::compare_labels(*a.lab, *b.lab) < 0;
}

void tableau_graph::clear() {
  slots_.clear();
  name_keys_.clear();
  count_ = 0;
}

// The name table and the source setting stay with each graph. Both graphs should agree on keeping
// sources: contents recorded without them would leave add_vertex unable to find old edges into a
// returning vertex.
void tableau_graph::swap_contents(tableau_graph& other) {
  slots_.swap(other.slots_);
  name_keys_.swap(other.name_keys_);
  std::swap(count_, other.count_);
}

void tableau_graph::add_vertex(vertex_id v) {
  if (v >= slots_.size()) {
    slots_.resize(v + 1);
    name_keys_.resize(v + 1);
  }
  slot& s = slots_[v];
  if (s.present)
    return;
  // A vertex back after its removal must not get back the edges that led
  // into it before.
  auto drop_edges_from = [&](vertex_id source) {
    // A recorded source may itself have been removed. v needs no visit, as its own edges were
    // discarded when it was removed.
    if (source != v && contains(source))
      std::erase_if(slots_[source].out,
                    [v](const out_edge& e) { return e.dest == v; });
  };
  if (keep_sources_)
    for (vertex_id source : s.sources)
      drop_edges_from(source);
  else if (s.removed)
    for (vertex_id source = 0; source < slots_.size(); ++source)
      drop_edges_from(source);
  s = slot{};
  s.present = true;
  // The name must already be in the shared table under v. The key is a copy made now, so a later
  // change of the name would not reach it.
  name_keys_[v] = name_key((*names_)[v]);
  ++count_;
}

void tableau_graph::note_source(vertex_id source, vertex_id dest) {
  if (!keep_sources_)
    return;
  auto& sources = slots_[dest].sources;
  if (sources.empty() || sources.back() != source)
    sources.push_back(source);
}

void tableau_graph::add_edge(vertex_id source, const label_ptr& lab,
                             vertex_id dest) {
  add_vertex(source);
  add_vertex(dest);
  slot& s = slots_[source];
  s.out.push_back(out_edge{dest, lab});
  // A lone edge is in order by itself; with more, the flag is cleared without checking whether the
  // new edge happens to fit at the end.
  s.sorted = s.out.size() == 1;
  note_source(source, dest);
}

void tableau_graph::set_out_edges(vertex_id source,
                                  std::vector<out_edge> edges) {
  for (const out_edge& e : edges) {
    add_vertex(e.dest);
    note_source(source, e.dest);
  }
  // The old edges are not removed from the source lists of their destinations, which is why those
  // lists are only a superset.
  slot& s = slots_[source];
  s.out = std::move(edges);
  s.sorted = s.out.size() <= 1;
}

void tableau_graph::normalize(vertex_id v) const {
  slot& s = slots_[v];
  if (s.sorted)
    return;
  std::erase_if(s.out, [this](const out_edge& e) { return !contains(e.dest); });
  std::stable_sort(s.out.begin(), s.out.end(), order());
  auto same = [](const out_edge& a, const out_edge& b) {
    return a.dest == b.dest && Modules::same_label(a.lab, b.lab);
  };
  s.out.erase(std::unique(s.out.begin(), s.out.end(), same), s.out.end());
  s.sorted = true;
}

void tableau_graph::remove_edge(vertex_id source, const label_ptr& lab,
                                vertex_id dest) {
  if (!contains(source) || !contains(dest))
    return;
  std::erase_if(slots_[source].out, [&](const out_edge& e) {
    return e.dest == dest && Modules::same_label(e.lab, lab);
  });
}

void tableau_graph::remove_vertex(vertex_id v) {
  if (!contains(v))
    return;
  slot& s = slots_[v];
  s.present = false;
  s.removed = true;
  // Assigning a new vector gives the memory back, which clear() would not have to do.
  s.out = std::vector<out_edge>();
  s.sorted = true;
  // The sources stay: they find the edges to drop if v comes back.
  --count_;
}

const tableau_graph::out_edge* tableau_graph::find_edge(vertex_id source,
                                                        vertex_id dest) const {
  if (!contains(source) || !contains(dest))
    return nullptr;
  normalize(source);
  // The empty label is the least label: the first edge at or after
  // (dest, empty) is the lowest-labelled edge to dest, if there is one.
  const std::vector<out_edge>& out = slots_[source].out;
  auto it = std::lower_bound(out.begin(), out.end(),
                             out_edge{dest, empty_label()}, order());
  return it != out.end() && it->dest == dest ? &*it : nullptr;
}

std::size_t tableau_graph::edge_count() const {
  std::size_t n = 0;
  for_each_vertex([&](vertex_id v) {
    normalize(v);
    for (const out_edge& e : slots_[v].out)
      n += contains(e.dest);
  });
  return n;
}

std::vector<tableau_graph::out_edge>
tableau_graph::out_edges(vertex_id v) const {
  std::vector<out_edge> out;
  for_each_out_edge(v, [&](const out_edge& e) { out.push_back(e); });
  return out;
}

std::vector<tableau_graph::in_edge>
tableau_graph::in_edges(vertex_id v) const {
  std::vector<in_edge> in;
  if (!contains(v))
    return in;
  // Without sources, every vertex is a candidate (already ascending).
  std::vector<vertex_id> sources =
      keep_sources_ ? slots_[v].sources : vertices();
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  // Recorded sources may be gone or may have lost their edge to v, so the live edges decide.
  // for_each_out_edge yields nothing for a removed source.
  for (vertex_id source : sources)
    for_each_out_edge(source, [&](const out_edge& e) {
      if (e.dest == v)
        in.push_back(in_edge{source, e.lab});
    });
  return in;
}

const std::vector<vertex_id>& tableau_graph::sources_of(vertex_id v) const {
  static const std::vector<vertex_id> none;
  return contains(v) ? slots_[v].sources : none;
}

std::vector<vertex_id> tableau_graph::vertices() const {
  std::vector<vertex_id> vs;
  for_each_vertex([&](vertex_id v) { vs.push_back(v); });
  return vs;
}

} // namespace vorn
