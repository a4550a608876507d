// The page's text of both graphs: what "vorn -o -v" prints for them, made
// from the decision the page asks for (the extended language, each edge's
// vectors kept to the page's bound), and nothing when that copy lacks some.

#include "web/Decision_json.hpp"
#include "web/Graph_listings.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using vorn::embed::decide;
using vorn::embed::decide_options;
using vorn::web::listings_of_graphs;

namespace fs = std::filesystem;

std::string fixture(const std::string& relative) {
  std::ifstream in(fs::path(VORN_FIXTURES) / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const decide_options page{.with_graphs = true,
                          .with_explanation = true,
                          .moves_text_limit = vorn::web::listing_moves_limit,
                          .syntax = vorn::embed::language::extended};

TEST(Web_listings, AreThoseOfTheConsoleForEveryExample) {
  const auto& examples = vorn::embed::example_formulas();
  for (std::size_t n = 1; n <= examples.size(); ++n) {
    SCOPED_TRACE(examples[n - 1]);
    const std::string recorded =
        fixture("expected/" + std::string(n < 10 ? "0" : "") +
                std::to_string(n) + ".txt");
    const std::size_t from = recorded.find("*\n* Pre-tableau ");
    const std::size_t to = recorded.find("End of the procedure");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const auto listing = listings_of_graphs(decide(examples[n - 1], page));
    ASSERT_TRUE(listing);
    EXPECT_EQ(*listing, recorded.substr(from, to - from));
  }
}

TEST(Web_listings, NoneWithoutGraphsOrWithCutMoveVectors) {
  EXPECT_FALSE(listings_of_graphs(decide("<<1>>Xp")));
  EXPECT_FALSE(listings_of_graphs(decide("p /\\ ~p ; q", {})));
  // Three agents give edges of several vectors: cut after the first one.
  decide_options cut = page;
  cut.moves_text_limit = 3;
  const auto d = decide("<<1,2,3>>X p /\\ ~<<1>>X p", cut);
  ASSERT_FALSE(d.pretableau.vertices.empty());
  EXPECT_FALSE(listings_of_graphs(d));
  EXPECT_NE(vorn::web::decision_json(d).find("\"listing\":null"),
            std::string::npos);
  EXPECT_TRUE(listings_of_graphs(decide("<<1,2,3>>X p /\\ ~<<1>>X p", page)));
}

// Named agents show their names in the graphs, the listing and the JSON.
TEST(Web_listings, NamedAgentsAreNamedInTheJson) {
  const auto d = decide("<<robot>>X p && !<<robot, env>>X p", page);
  ASSERT_EQ(d.outcome, vorn::embed::verdict::unsatisfiable);
  const std::string json = vorn::web::decision_json(d);
  EXPECT_NE(json.find("\"agent_names\":[\"robot\",\"env\"]"), std::string::npos)
      << json;
  const auto listing = listings_of_graphs(d);
  ASSERT_TRUE(listing);
  EXPECT_NE(listing->find("<<robot>>Xp"), std::string::npos) << *listing;
  EXPECT_NE(vorn::web::decision_json(decide("<<1>>Xp", page))
                .find("\"agent_names\":[]"),
            std::string::npos);
}

} // namespace
