// The tableau store (counters, names, the labelled graph, the copy and the
// reset) and the predicates on formulas that every phase asks.

#include "formula/Formula.hpp"
#include "formula/Pretty_printer.hpp"
#include "decision/Decision.hpp"
#include "tableau/Graph.hpp"
#include "tableau/Labels.hpp"
#include "tableau/Predicates.hpp"
#include "tableau/Store.hpp"
#include "tableau/Vertex_table.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vorn::test_support;

using namespace vorn;

std::string text(formula f) { return pretty_printer::string_of_formula_line(f); }

using Store = Store_test;

// --- Counters and names ----------------------------------------------------

class FormulaPredicates : public vorn::test_support::Formula_fixture {};

// The two counters are interleaved on purpose: a shared counter would give P3 where P1 is
// expected.
TEST_F(Store, NameGeneratorsNumberStatesAndPrestatesSeparately) {
  EXPECT_EQ(run.new_state_name(), "S1");
  EXPECT_EQ(run.new_state_name(), "S2");
  EXPECT_EQ(run.new_prestate_name(), "P1");
  EXPECT_EQ(run.new_state_name(), "S3");
  EXPECT_EQ(run.new_prestate_name(), "P2");

  // Three state names are used up already, so these seven calls give S4 to S10 and the next one is
  // S11.
  for (int i = 4; i <= 10; ++i)
    run.new_state_name();
  EXPECT_EQ(run.new_state_name(), "S11"); // no leading zeros

  // Each store names its own vertices from the start.
  store other;
  // Counting starts at 1 again although run is far ahead, so the counters belong to the store
  // object and not to the program.
  EXPECT_EQ(other.new_state_name(), "S1");
  EXPECT_EQ(other.new_prestate_name(), "P1");
  // The names drawn from the other store have not moved this counter: run gave P1 and P2, so P3
  // follows.
  EXPECT_EQ(run.new_prestate_name(), "P3");
}

// --- The labelled graph ----------------------------------------------------

// A graph over its own name table; vertex numbers index the names. Every
// test runs on a graph that keeps in-edge sources and on one that does not.
class Graph : public ::testing::TestWithParam<bool> {
protected:
  // 0 S1, 1 S2, 2 S10, 3 P3, 4 S9
  std::vector<std::string> names{"S1", "S2", "S10", "P3", "S9"};
  // The graph is given the address of the name table, so names has to be declared before it and
  // live as long. The parameter selects whether in-edge sources are kept; both settings must give
  // the same answers in every test below.
  tableau_graph g{&names, GetParam()};
  // One agent with six moves: vectors are the codes 0 to 5.
  std::shared_ptr<const move_vector_space> space =
      std::make_shared<const move_vector_space>(
          move_vector_space::make({1}, 6));

  // Makes a new label object on each call. Two calls with the same codes are therefore equal in
  // content but not in address, which is what the duplicate and removal tests need.
  label_ptr lab(std::vector<move_vector_code> codes) const {
    return std::make_shared<const label>(label{space, std::move(codes)});
  }

  std::vector<std::pair<vertex_id, std::vector<move_vector_code>>>
  out_of(vertex_id v) const {
    std::vector<std::pair<vertex_id, std::vector<move_vector_code>>> out;
    for (const auto& e : g.out_edges(v))
      out.emplace_back(e.dest, e.lab->vectors);
    return out;
  }
  // The edges into v, from every vertex's out-edges. In a graph that keeps
  // sources, each of their sources must be among sources_of(v): elimination
  // finds predecessors there.
  std::vector<std::pair<vertex_id, std::vector<move_vector_code>>>
  in_of(vertex_id v) const {
    std::vector<std::pair<vertex_id, std::vector<move_vector_code>>> in;
    g.for_each_vertex([&](vertex_id source) {
      for (const auto& e : g.out_edges(source))
        if (e.dest == v)
          in.emplace_back(source, e.lab->vectors);
    });
    if (GetParam())
      for (const auto& [source, vectors] : in) {
        const std::vector<vertex_id>& named = g.sources_of(v);
        EXPECT_NE(std::find(named.begin(), named.end(), source), named.end())
            << source << " -> " << v;
      }
    std::sort(in.begin(), in.end());
    return in;
  }
};

using edge_list =
    std::vector<std::pair<vertex_id, std::vector<move_vector_code>>>;

TEST_P(Graph, SuccessorsAreOrderedByDestinationNameAsBytesThenLabel) {
  g.add_edge(0, lab({1}), 1); // S2
  g.add_edge(0, lab({0}), 4); // S9
  g.add_edge(0, lab({0}), 2); // S10
  g.add_edge(0, lab({0}), 1); // S2 again, lower label
  g.add_edge(0, lab({0}), 3); // P3
  // P before S; S10 before S2 before S9; the two S2 edges by label.
  EXPECT_EQ(out_of(0), (edge_list{{3, {0}}, {2, {0}}, {1, {0}}, {1, {1}},
                                  {4, {0}}}));
  EXPECT_EQ(edge_total(g), 5u);
  EXPECT_EQ(g.vertex_count(), 5u); // missing endpoints became vertices
}

TEST_P(Graph, LabelsBetweenOnePairAreOrderedAsTreesNotAsLists) {
  // Inserting 0, 1, 2, 3 in order rotates the tree, so {0,1,2,3} has the
  // left subtree {0} while {0,5} has none: the tree comparison puts {0,5}
  // first, although its member list is the greater one.
  g.add_edge(0, lab({0, 1, 2, 3}), 1);
  // As member lists, {0,1,2,3} would come first, since 1 is less than 5 at the second place.
  g.add_edge(0, lab({0, 5}), 1);
  EXPECT_EQ(out_of(0), (edge_list{{1, {0, 5}}, {1, {0, 1, 2, 3}}}));
  // With several edges between one pair, find_edge gives the lowest in label order, here the one
  // added second.
  const auto* lowest = g.find_edge(0, 1);
  ASSERT_NE(lowest, nullptr);
  EXPECT_EQ(lowest->lab->vectors, (std::vector<move_vector_code>{0, 5}));

  // The same for a one-vector label against the four-vector one.
  g.add_edge(2, lab({0, 1, 2, 3}), 1);
  // The single member has no left subtree, so this label comes first, although by lists 0 would go
  // before 1.
  g.add_edge(2, lab({1}), 1);
  ASSERT_NE(g.find_edge(2, 1), nullptr);
  EXPECT_EQ(g.find_edge(2, 1)->lab->vectors,
            (std::vector<move_vector_code>{1}));
}

TEST_P(Graph, DuplicateTripleIsIgnoredAndTwoLabelsAreBothKept) {
  g.add_edge(0, lab({0, 1}), 1);
  g.add_edge(0, lab({0, 1}), 1); // equal label, another object
  EXPECT_EQ(edge_total(g), 1u);
  EXPECT_EQ(in_of(1), (edge_list{{0, {0, 1}}}));

  g.add_edge(0, lab({2}), 1);
  EXPECT_EQ(edge_total(g), 2u);
  // The destination is listed once per edge.
  EXPECT_EQ(out_of(0), (edge_list{{1, {0, 1}}, {1, {2}}}));
  EXPECT_EQ(in_of(1), (edge_list{{0, {0, 1}}, {0, {2}}}));
}

TEST_P(Graph, DefaultLabelIsTheEmptyLabelAndComesFirst) {
  g.add_edge(0, 1);
  g.add_edge(0, lab({0}), 1);
  g.add_edge(0, 1); // already present
  EXPECT_EQ(edge_total(g), 2u);
  const auto* lowest = g.find_edge(0, 1);
  ASSERT_NE(lowest, nullptr);
  EXPECT_TRUE(lowest->lab->vectors.empty());
  EXPECT_EQ(out_of(0), (edge_list{{1, {}}, {1, {0}}}));
}

TEST_P(Graph, FindEdgeReportsAbsenceAndDoesNotConfuseDestinations) {
  // S10 sorts before S2, so the edge to vertex 1 stands second in the list. A search that took the
  // first edge of the source, or searched by vertex number, would give a wrong answer.
  g.add_edge(0, lab({3}), 2); // S10
  g.add_edge(0, lab({1}), 1); // S2
  EXPECT_EQ(g.find_edge(0, 4), nullptr);  // S9 is no vertex
  EXPECT_EQ(g.find_edge(1, 0), nullptr);  // wrong direction
  EXPECT_EQ(g.find_edge(3, 1), nullptr);  // source is no vertex
  // Ends the test if nothing is found, since the next two lines follow the pointer.
  ASSERT_NE(g.find_edge(0, 1), nullptr);
  EXPECT_EQ(g.find_edge(0, 1)->dest, 1u);
  EXPECT_EQ(g.find_edge(0, 1)->lab->vectors,
            (std::vector<move_vector_code>{1}));
}

TEST_P(Graph, RemovingAbsentVerticesAndEdgesChangesNothing) {
  g.add_edge(0, lab({0}), 1);
  g.add_edge(1, lab({1}), 2);

  g.remove_vertex(4);                 // never a vertex
  g.remove_edge(0, lab({1}), 1);      // right pair, other label
  g.remove_edge(0, lab({0}), 2);      // no such pair
  g.remove_edge(3, lab({0}), 1);      // source is no vertex
  g.remove_edge(1, lab({1}), 4);      // destination is no vertex
  EXPECT_EQ(g.vertex_count(), 3u);
  EXPECT_EQ(edge_total(g), 2u);
  EXPECT_EQ(out_of(0), (edge_list{{1, {0}}}));
  EXPECT_EQ(in_of(2), (edge_list{{1, {1}}}));

  g.remove_vertex(1);
  g.remove_vertex(1); // a second time: already gone
  EXPECT_EQ(g.vertex_count(), 2u);
}

TEST_P(Graph, RemoveEdgeTakesExactlyTheTriple) {
  g.add_edge(0, lab({0}), 1);
  g.add_edge(0, lab({1}), 1);
  // The label is found by content, and the other edge between the same pair must survive in both
  // directions.
  g.remove_edge(0, lab({1}), 1); // equal label, another object
  EXPECT_EQ(out_of(0), (edge_list{{1, {0}}}));
  EXPECT_EQ(in_of(1), (edge_list{{0, {0}}}));
  EXPECT_TRUE(g.contains(1)); // the vertex stays
}

TEST_P(Graph, RemoveVertexTakesEveryEdgeIntoAndOutOfIt) {
  g.add_edge(0, lab({0}), 1);
  g.add_edge(0, lab({1}), 1);
  g.add_edge(2, lab({0}), 1);
  g.add_edge(1, lab({0}), 2);
  g.add_edge(1, lab({2}), 1); // a loop
  g.add_edge(0, lab({3}), 2);

  g.remove_vertex(1);
  EXPECT_FALSE(g.contains(1));
  EXPECT_EQ(g.vertex_count(), 2u);
  EXPECT_EQ(edge_total(g), 1u);
  EXPECT_EQ(out_of(0), (edge_list{{2, {3}}}));
  EXPECT_TRUE(out_of(2).empty());
  EXPECT_EQ(in_of(2), (edge_list{{0, {3}}}));
  // Lists of an absent vertex are empty.
  EXPECT_TRUE(g.out_edges(1).empty());
  EXPECT_TRUE(in_of(1).empty());
  EXPECT_TRUE(g.sources_of(1).empty());
}

TEST_P(Graph, InEdgesListEveryEdgeEndingAtTheVertex) {
  g.add_edge(0, lab({0}), 2);
  g.add_edge(0, lab({1}), 2);
  g.add_edge(1, lab({0}), 2);
  // The loop is listed among the in-edges of its own vertex, while the next edge, which leaves
  // vertex 2, must not be.
  g.add_edge(2, lab({4}), 2);
  g.add_edge(2, lab({0}), 3);
  EXPECT_EQ(in_of(2),
            (edge_list{{0, {0}}, {0, {1}}, {1, {0}}, {2, {4}}}));
  EXPECT_TRUE(in_of(0).empty());
  EXPECT_EQ(in_of(3), (edge_list{{2, {0}}}));
}

TEST_P(Graph, ClearEmptiesTheGraph) {
  g.add_edge(0, lab({0}), 1);
  g.add_vertex(4);
  g.clear();
  EXPECT_EQ(g.vertex_count(), 0u);
  EXPECT_EQ(edge_total(g), 0u);
  EXPECT_FALSE(g.contains(0));
  EXPECT_FALSE(g.contains(4));
  EXPECT_TRUE(g.out_edges(0).empty());
}

TEST_P(Graph, EdgesAddedInAnyOrderAreListedInOrderOnce) {
  // Repeats and the order of arrival make no difference to the lists.
  g.add_edge(0, lab({2}), 4);
  g.add_edge(0, lab({0}), 2);
  g.add_edge(0, lab({2}), 4);
  g.add_edge(0, lab({1}), 1);
  g.add_edge(0, lab({0}), 2);
  EXPECT_EQ(out_of(0), (edge_list{{2, {0}}, {1, {1}}, {4, {2}}}));
  EXPECT_EQ(edge_total(g), 3u);
  g.add_edge(0, lab({3}), 2);
  EXPECT_EQ(out_of(0), (edge_list{{2, {0}}, {2, {3}}, {1, {1}}, {4, {2}}}));
  EXPECT_EQ(g.find_edge(0, 2)->lab->vectors,
            (std::vector<move_vector_code>{0}));
}

TEST_P(Graph, AVertexAddedBackHasNoneOfItsOldEdges) {
  g.add_edge(0, lab({0}), 1);
  g.add_edge(2, lab({1}), 1);
  g.add_edge(1, lab({2}), 0);
  g.remove_vertex(1);
  g.add_vertex(1);
  EXPECT_TRUE(in_of(1).empty());
  EXPECT_TRUE(out_of(1).empty());
  EXPECT_TRUE(out_of(0).empty());
  EXPECT_EQ(edge_total(g), 0u);
  g.add_edge(2, lab({3}), 1);
  EXPECT_EQ(in_of(1), (edge_list{{2, {3}}}));
}

TEST_P(Graph, ReplacingOutEdgesKeepsThemFindableFromBothEnds) {
  g.add_edge(0, lab({0}), 3);
  // The graph holds only the labels of edges added; these the test holds.
  const label_ptr one = lab({1}), zero = lab({0}), one_again = lab({1});
  g.set_out_edges(0, {{4, one}, {2, zero}, {4, one_again}});
  EXPECT_EQ(out_of(0), (edge_list{{2, {0}}, {4, {1}}}));
  EXPECT_TRUE(in_of(3).empty());
  EXPECT_EQ(in_of(4), (edge_list{{0, {1}}}));
}

// The edges past a bypassed vertex are the edges that writing them out
// would give: each edge into it, in order, continued by each of its edges,
// in order, with the first edge's label; then the usual order.
TEST_P(Graph, EdgesPastABypassedVertexReadAsIfWrittenOut) {
  // 0 S1, 1 S2, 2 S10 states; 3 P3 the vertex to bypass; 4 S9.
  g.add_edge(0, lab({1}), 3);
  g.add_edge(0, lab({0}), 3); // a second label into the same vertex
  g.add_edge(0, lab({2}), 2);
  g.add_edge(2, lab({3}), 3);
  g.add_edge(3, 1);
  g.add_edge(3, 4);
  g.add_edge(3, 0); // back to a predecessor
  tableau_graph written = g;
  for (vertex_id v : {0u, 2u}) {
    std::vector<tableau_graph::out_edge> linked;
    for (const auto& e : written.out_edges(v)) {
      if (e.dest != 3)
        linked.push_back(e);
      else
        for (const auto& past : written.out_edges(3))
          linked.push_back({past.dest, e.lab});
    }
    written.set_out_edges(v, linked);
  }
  written.remove_vertex(3);
  g.bypass_vertex(3);

  auto reading = [](const tableau_graph& of, vertex_id v) {
    edge_list out;
    of.for_each_out_edge(v, [&](const auto& e) {
      out.emplace_back(e.dest, e.lab->vectors);
    });
    return out;
  };
  auto unordered = [](const tableau_graph& of, vertex_id v) {
    edge_list out;
    of.for_each_out_edge_unordered(v, [&](const auto& e) {
      out.emplace_back(e.dest, e.lab->vectors);
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  auto same_reading = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(g.vertex_count(), written.vertex_count());
    for (vertex_id v = 0; v < names.size(); ++v) {
      EXPECT_EQ(g.contains(v), written.contains(v)) << v;
      EXPECT_EQ(reading(g, v), reading(written, v)) << v;
      EXPECT_EQ(unordered(g, v), unordered(written, v)) << v;
    }
  };
  EXPECT_FALSE(g.contains(3));
  EXPECT_TRUE(g.is_bypassed(3));
  // S1 before S10 before S2 before S9; the labels into P3 by tree order.
  EXPECT_EQ(reading(g, 0), (edge_list{{0, {0}}, {0, {1}}, {2, {2}}, {1, {0}},
                                      {1, {1}}, {4, {0}}, {4, {1}}}));
  same_reading("bypassed");
  g.remove_vertex(4);
  written.remove_vertex(4);
  same_reading("a successor of the bypassed vertex removed");
  g.remove_vertex(0);
  written.remove_vertex(0);
  same_reading("a predecessor removed");
}

// Readers that want labels only get each edge's label once, when some
// vertex past it is accepted; predecessors are found through the bypassed
// vertex's own sources.
TEST_P(Graph, LabelsAndSourcesAreReadThroughABypassedVertex) {
  const label_ptr into = lab({0, 1}), direct = lab({2});
  g.add_edge(0, into, 3);
  g.add_edge(0, direct, 2);
  g.add_edge(3, 1);
  g.add_edge(3, 4);
  g.add_edge(2, direct, 3);
  g.bypass_vertex(3);
  EXPECT_EQ(g.vertex_count(), 4u);
  EXPECT_TRUE(g.bypassed_leads_to(3, 4));
  EXPECT_FALSE(g.bypassed_leads_to(3, 2));
  EXPECT_FALSE(g.bypassed_leads_to(0, 2)); // 0 is not bypassed

  auto labels_of = [&](vertex_id v, auto accept) {
    std::vector<const label*> out;
    g.for_each_out_label(v, accept, [&](label_ref l) { out.push_back(l.get()); });
    std::sort(out.begin(), out.end());
    return out;
  };
  auto sorted = [](std::vector<const label*> ls) {
    std::sort(ls.begin(), ls.end());
    return ls;
  };
  auto all = [](vertex_id) { return true; };
  auto only_s9 = [](vertex_id v) { return v == 4; };
  // Two vertices past the edge labelled {0,1}: the label comes once.
  EXPECT_EQ(labels_of(0, all), sorted({into.get(), direct.get()}));
  EXPECT_EQ(labels_of(0, only_s9), sorted({into.get()}));
  EXPECT_EQ(labels_of(2, only_s9), sorted({direct.get()}));
  if (GetParam()) {
    // S9's predecessors, past the bypassed vertex among its sources.
    EXPECT_EQ(g.sources_of(4), (std::vector<vertex_id>{3}));
    std::vector<vertex_id> before_p3 = g.sources_of(3);
    std::sort(before_p3.begin(), before_p3.end());
    EXPECT_EQ(before_p3, (std::vector<vertex_id>{0, 2}));
  }
  g.remove_vertex(4);
  EXPECT_TRUE(labels_of(0, only_s9).empty());
  EXPECT_EQ(labels_of(0, all), sorted({into.get(), direct.get()}));
  g.remove_vertex(1);
  // Nothing is left past the bypassed vertex: its edges lead nowhere.
  EXPECT_EQ(labels_of(0, all), sorted({direct.get()}));
  EXPECT_TRUE(labels_of(2, all).empty());
  // A vertex added back gets none of the edges that led to it past the
  // bypassed vertex either.
  g.add_vertex(1);
  EXPECT_EQ(labels_of(0, all), sorted({direct.get()}));
  EXPECT_FALSE(g.bypassed_leads_to(3, 1));
}

// Runs each Graph test twice, once with false and once with true.
INSTANTIATE_TEST_SUITE_P(Sources, Graph, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The text becomes part of the test name, so it has to differ between
                           // the two values and consist of letters, digits or underscores.
                           return std::string(info.param ? "Kept" : "NotKept");
                         });

// --- Copy and reset of the store -------------------------------------------

vertex_id add_record(store& run, const std::string& name,
                     vertex_kind kind) {
  vertex v;
  v.name = name;
  v.kind = kind;
  return run.add_vertex(std::move(v));
}

TEST_F(Store, ThePretableauKeepsEdgesWithTheirLabelsButNotLoneVertices) {
  vertex_id p0 = add_record(run, "P0", vertex_kind::prestate);
  vertex_id s1 = add_record(run, "S1", vertex_kind::state);
  vertex_id p1 = add_record(run, "P1", vertex_kind::prestate);
  vertex_id lone = add_record(run, "S2", vertex_kind::state);
  auto space = std::make_shared<const move_vector_space>(
      move_vector_space::make({1}, 2));
  auto lab = std::make_shared<const label>(label{space, {0, 1}});

  run.tableau.add_edge(p0, s1);
  run.tableau.add_edge(s1, lab, p1);
  run.tableau.add_vertex(lone);
  ASSERT_EQ(run.tableau.vertex_count(), 4u);

  run.keep_pretableau();
  const tableau_graph& pre = run.pretableau;
  EXPECT_EQ(pre.vertex_count(), 3u);
  EXPECT_FALSE(pre.contains(lone));
  EXPECT_EQ(edge_total(pre), 2u);
  ASSERT_NE(pre.find_edge(p0, s1), nullptr);
  EXPECT_TRUE(pre.find_edge(p0, s1)->lab->vectors.empty());
  ASSERT_NE(pre.find_edge(s1, p1), nullptr);
  EXPECT_EQ(pre.find_edge(s1, p1)->lab->vectors,
            (std::vector<move_vector_code>{0, 1}));
  // The working graph is left as it was.
  EXPECT_EQ(run.tableau.vertex_count(), 4u);
  EXPECT_EQ(edge_total(run.tableau), 2u);
}

// The pre-tableau shares the tableau's edges: what elimination does to the
// tableau afterwards leaves it whole, and neither graph may add any more.
TEST_F(Store, ThePretableauStaysWhileTheTableauLosesVertices) {
  vertex_id p0 = add_record(run, "P0", vertex_kind::prestate);
  vertex_id s1 = add_record(run, "S1", vertex_kind::state);
  vertex_id s2 = add_record(run, "S2", vertex_kind::state);
  vertex_id p1 = add_record(run, "P1", vertex_kind::prestate);
  auto space = std::make_shared<const move_vector_space>(
      move_vector_space::make({1}, 2));
  auto lab = std::make_shared<const label>(label{space, {0, 1}});
  run.tableau.add_edge(p0, s1);
  run.tableau.add_edge(s1, lab, p1);
  run.tableau.add_edge(p1, s2);
  run.tableau.add_edge(p1, s1);
  run.keep_pretableau();

  run.tableau.bypass_vertex(p0);
  run.tableau.bypass_vertex(p1);
  run.tableau.remove_vertex(s2);
  EXPECT_EQ(run.tableau.vertex_count(), 1u);
  ASSERT_EQ(run.tableau.out_edges(s1).size(), 1u);
  EXPECT_EQ(run.tableau.out_edges(s1)[0].dest, s1);

  const tableau_graph& pre = run.pretableau;
  EXPECT_EQ(pre.vertex_count(), 4u);
  EXPECT_EQ(edge_total(pre), 4u);
  std::vector<vertex_id> after_p1;
  for (const auto& e : pre.out_edges(p1))
    after_p1.push_back(e.dest);
  EXPECT_EQ(after_p1, (std::vector<vertex_id>{s1, s2}));
  ASSERT_NE(pre.find_edge(s1, p1), nullptr);
  EXPECT_EQ(pre.find_edge(s1, p1)->lab->vectors,
            (std::vector<move_vector_code>{0, 1}));

  EXPECT_THROW(run.tableau.add_edge(s1, s1), std::logic_error);
  EXPECT_THROW(run.tableau.add_vertex(s2), std::logic_error);
  EXPECT_THROW(run.pretableau.add_edge(p0, s2), std::logic_error);
}

TEST_F(Store, AStoreOfItsOwnSharesNothingWithAnother) {
  vertex_id p = add_record(run, "P1", vertex_kind::prestate);
  vertex_id s = add_record(run, "S1", vertex_kind::state);
  formula p_atom = P("p");
  formula ev = formula::eventually(agents({1}), p_atom);
  run.tableau.add_edge(p, s);
  run.pretableau.add_edge(p, s);
  run.prestate_table.emplace(key_of(set_of({p_atom})), p);
  run.state_table.emplace(key_of(set_of({p_atom})), s);
  run.eventualities.add(ev, s);

  store other;
  EXPECT_TRUE(other.vertices.empty());
  EXPECT_EQ(other.tableau.vertex_count(), 0u);
  EXPECT_EQ(other.pretableau.vertex_count(), 0u);
  EXPECT_TRUE(other.prestate_table.empty());
  EXPECT_TRUE(other.state_table.empty());
  EXPECT_TRUE(other.eventualities.entries.empty());
  EXPECT_EQ(run.tableau.vertex_count(), 2u);
  EXPECT_EQ(run.eventualities.entries.at(ev), (std::vector<vertex_id>{s}));
}

// The vertex tables: thousands of keys (the table grows many times), a key
// filed twice keeps its first vertex, and sets that print alike are one key.
TEST_F(Store, VertexTableFindsEveryKeyAndOnlyThose) {
  vertex_table table;
  std::vector<formula_set> sets;
  // The sets share q and differ in one name, so their keys are similar; telling them apart takes
  // the complete content.
  for (int i = 0; i < 3000; ++i)
    sets.push_back(set_of({P("p" + std::to_string(i)),
                           P("q")}));
  for (std::size_t i = 0; i < sets.size(); ++i)
    table.emplace(key_of(sets[i]), static_cast<vertex_id>(i));
  // The key of set 7 is filed already. The size stays at 3000, and the loop below expects 7, not
  // 99999, for it.
  table.emplace(key_of(sets[7]), 99999);
  EXPECT_EQ(table.size(), sets.size());
  // Looked up after the table has finished growing, so an entry lost or moved wrongly along the
  // way is found. ASSERT stops at the first miss instead of reporting thousands.
  for (std::size_t i = 0; i < sets.size(); ++i)
    ASSERT_EQ(table.find(key_of(sets[i])), static_cast<vertex_id>(i));
  // Each filed set has two members. A set with one of them alone, q or p1, is a different key and
  // must not be found.
  EXPECT_FALSE(table.find(key_of(set_of({P("q")}))));
  EXPECT_EQ(table.count(key_of(set_of({P("p1")}))), 0u);

  // <<1,2>>Xp and <<2,1>>Xp differ as trees but print the same.
  formula one = formula::next(written({1, 2}), P("p"));
  formula other = formula::next(written({2, 1}), P("p"));
  // If the two formulas were equal, the lookup below would say nothing about keys.
  ASSERT_NE(one, other);
  table.emplace(key_of(set_of({one})), 5000);
  EXPECT_EQ(table.find(key_of(set_of({other}))), vertex_id{5000});
  table.clear();
  EXPECT_TRUE(table.empty());
  EXPECT_FALSE(table.find(key_of(sets[0])));
}

// A lookup given the members of the set at hand compares the stored set with
// those members: by text, member by member, to the last of either.
TEST_F(Store, StoredSetsCompareWithMembersByText) {
  formula one = formula::next(written({1, 2}), P("p"));
  formula other = formula::next(written({2, 1}), P("p"));
  const formula_set stored = set_of({one, P("q"), P("r")});
  struct match_case {
    const char* what;
    std::vector<formula> members; // ascending, as a walk gives them
    bool equal;
  };
  const match_case cases[] = {
      {"the same members", stored.elements(), true},
      {"a member that prints alike", set_of({other, P("q"), P("r")}).elements(),
       true},
      {"one member fewer", set_of({one, P("q")}).elements(), false},
      {"one member more", set_of({one, P("q"), P("r"), P("s")}).elements(),
       false},
      {"the last member differs", set_of({one, P("q"), P("s")}).elements(),
       false},
      {"no member", {}, false},
  };
  for (const match_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(formula_set::equal_by(stored, std::span<const formula>(c.members),
                                    pretty_printer::web_text_id),
              c.equal);
  }
  vertex_table table;
  table.emplace(key_of(stored), 7);
  for (const match_case& c : cases) {
    SCOPED_TRACE(c.what);
    formula_set set = set_of(c.members);
    EXPECT_EQ(table.find(key_of(set, c.members), c.members),
              c.equal ? std::optional<vertex_id>(7) : std::nullopt);
  }
}

// Elimination reads an eventuality's states from the end (most recent
// first), over every eventuality that prints the same.
TEST_F(Store, EventualityTableKeepsStatesInRecordedOrderGroupedByText) {
  formula ev = formula::eventually(written({1, 2}), P("p"));
  formula same_text = formula::eventually(written({2, 1}), P("p"));
  formula other = formula::until(agents({1}), P("q"), P("p"));
  ASSERT_NE(ev, same_text);
  run.eventualities.add(ev, 3);
  run.eventualities.add(other, 9);
  run.eventualities.add(same_text, 4);
  run.eventualities.add(ev, 1);
  run.eventualities.add(ev, 2);
  EXPECT_EQ(run.eventualities.entries.at(ev),
            (std::vector<vertex_id>{3, 1, 2}));
  EXPECT_EQ(run.eventualities.entries.at(other), (std::vector<vertex_id>{9}));
  EXPECT_EQ(run.eventualities.same_text(same_text),
            (std::vector<formula>{ev, same_text}));
  EXPECT_EQ(run.eventualities.same_text(other), (std::vector<formula>{other}));
  EXPECT_TRUE(
      run.eventualities.same_text(formula::eventually(agents({1}), P("q")))
          .empty());
}

// --- Predicates --------------------------------------------------------------

TEST_F(FormulaPredicates, SearchAgentsCollectsEveryCoalition) {
  formula p = P("p"), q = P("q");
  struct Case {
    formula f;
    std::vector<agent> expected;
  };
  // Coalitions are gathered through nesting and on both sides of an operator: the until over {1,2}
  // with a next over {3} on its right gives 1, 2, 3. An agent named twice, as 3 in the last row,
  // appears once, and empty coalitions add nothing.
  const Case cases[] = {
      {T(), {}},
      {p, {}},
      {formula::next(agent_set(), p), {}},
      {formula::until(agents({1, 2}), p, formula::next(agents({3}), q)),
       {1, 2, 3}},
      {formula::neg(formula::always(agents({4}), p)), {4}},
      {formula::conjunction(
           formula::next(agents({2}), p),
           formula::disjunction(q, formula::eventually(agents({7, 1}), p))),
       {1, 2, 7}},
      {formula::always(agents({3}), formula::next(agents({3, 1}), q)), {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.f));
    EXPECT_EQ(agents_of(c.f).elements(), c.expected);
  }

  EXPECT_TRUE(agents_of_set(formula_set()).empty());
  // For a set the coalitions of the members are joined; the proposition q brings none.
  formula_set gamma = set_of({formula::next(agents({5}), p),
                              formula::until(agents({2}), p, q), q});
  EXPECT_EQ(agents_of_set(gamma).elements(), (std::vector<agent>{2, 5}));
}

TEST_F(FormulaPredicates, PrimitiveFormulas) {
  formula p = P("p"), q = P("q");
  // The second argument that matters: the same formula can be primitive for one agent set and not
  // for another, because a negated next is judged against it.
  const agent_set run_agents = agents({1, 2});
  struct Case {
    formula f;
    bool primitive;
  };
  // A plain next is primitive for any coalition in the table. A negated next is primitive as long
  // as its coalition is not the whole set: with agents 1 and 2, {1} and the empty coalition pass
  // and {1,2} does not. Under a negation, besides such a next, just a proposition passes; ~T does
  // not, although T itself is primitive.
  const Case cases[] = {
      {T(), true},
      {p, true},
      {formula::neg(p), true},
      {formula::next(agents({1}), p), true},
      {formula::next(run_agents, p), true},
      {formula::next(agent_set(), formula::neg(p)), true},
      {formula::neg(formula::next(agents({1}), p)), true},
      {formula::neg(formula::next(agent_set(), p)), true},
      // The whole agent set, in either tree shape: content decides.
      {formula::neg(formula::next(agents({1, 2}), p)), false},
      {formula::neg(formula::next(agents({2, 1}), p)), false},
      {formula::neg(T()), false},
      {formula::neg(formula::neg(p)), false},
      {formula::neg(formula::conjunction(p, q)), false},
      {formula::neg(formula::always(agents({1}), p)), false},
      {formula::conjunction(p, q), false},
      {formula::disjunction(p, q), false},
      {formula::always(agents({1}), p), false},
      {formula::until(agents({1}), p, q), false},
      {formula::eventually(agents({1}), p), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.f));
    EXPECT_EQ(is_primitive(run_agents, c.f), c.primitive);
  }
  // Without agents the empty coalition is the whole agent set.
  EXPECT_FALSE(is_primitive(
      agent_set(), formula::neg(formula::next(agent_set(), p))));
}

TEST_F(FormulaPredicates, InconsistencyIsAFormulaNextToItsNegation) {
  formula p = P("p"), q = P("q");
  formula x12 = formula::next(agents({1, 2}), p);
  formula x21 = formula::next(agents({2, 1}), p);
  struct Case {
    const char* what;
    formula_set set;
    bool inconsistent;
  };
  const Case cases[] = {
      {"empty", formula_set(), false},
      {"p and ~p", set_of({p, formula::neg(p), q}), true},
      {"~p and ~~p", set_of({formula::neg(p), formula::neg(formula::neg(p))}),
       true},
      {"one conjunction p/\\~p",
       set_of({formula::conjunction(p, formula::neg(p))}), false},
      // The extended language writes false as ~T, which must clash alone.
      {"~T without T", set_of({formula::neg(T())}), true},
      {"T and ~T", set_of({T(), formula::neg(T())}),
       true},
      {"p and ~q", set_of({p, formula::neg(q)}), false},
      {"next formulas of equal content, other shapes",
       set_of({x12, formula::neg(x21)}), false},
      {"next formula and its negation", set_of({x12, formula::neg(x12)}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_inconsistent(c.set), c.inconsistent);
  }
}

TEST_F(FormulaPredicates, KindsOfEventuality) {
  formula p = P("p"), q = P("q");
  const agent_set a = agents({1});
  struct Case {
    formula f;
    // The value is 1 for an until or an eventually, 2 for a negated always, and 0 for anything
    // else.
    int kind;
  };
  // Just the outermost operators count. A next over an eventually is 0, and so is a double
  // negation over an until, even though the until lies inside.
  const Case cases[] = {
      {formula::until(a, p, q), 1},
      {formula::eventually(a, p), 1},
      {formula::until(agent_set(), p, q), 1},
      {formula::neg(formula::always(a, p)), 2},
      {formula::neg(formula::always(agent_set(), p)), 2},
      {formula::always(a, p), 0},
      {formula::neg(formula::until(a, p, q)), 0},
      {formula::neg(formula::neg(formula::until(a, p, q))), 0},
      {formula::neg(formula::neg(formula::always(a, p))), 0},
      {formula::next(a, formula::eventually(a, p)), 0},
      {formula::neg(p), 0},
      {p, 0},
      {T(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.f));
    EXPECT_EQ(eventuality_kind(c.f), c.kind);
    // Ties the yes-or-no question to the kind, so a new kind added to one function and not the
    // other fails here.
    EXPECT_EQ(is_eventuality(c.f), c.kind != 0);
  }
}

TEST_F(FormulaPredicates, MoveOfAgentTakesTheFirstPairNamingIt) {
  EXPECT_EQ(move_of_agent(2, {{1, 0}, {2, 3}}), 3u);
  EXPECT_EQ(move_of_agent(1, {{1, 0}, {2, 3}}), 0u);
  // With agent 4 named twice, the later move 5 is ignored.
  EXPECT_EQ(move_of_agent(4, {{4, 2}, {4, 5}}), 2u);
  // An agent that is not named is an error and not a default move, since 0 is itself a valid move,
  // as the second check shows.
  EXPECT_THROW(move_of_agent(3, {{1, 0}, {2, 3}}), std::out_of_range);
  EXPECT_THROW(move_of_agent(1, {}), std::out_of_range);
}

TEST_F(Store, IsOpenWhenSomeListedVertexIsStillInTheTableau) {
  vertex_id s1 = add_record(run, "S1", vertex_kind::state);
  vertex_id s2 = add_record(run, "S2", vertex_kind::state);
  vertex_id s3 = add_record(run, "S3", vertex_kind::state);
  run.tableau.add_edge(s3, s3);

  EXPECT_FALSE(decision::is_open(run, {}));
  EXPECT_FALSE(decision::is_open(run, {s1, s2}));
  EXPECT_TRUE(decision::is_open(run, {s1, s2, s3}));
  EXPECT_TRUE(decision::is_open(run, {s3}));
  run.tableau.remove_vertex(s3);
  EXPECT_FALSE(decision::is_open(run, {s1, s2, s3}));
}

} // namespace
