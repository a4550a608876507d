// What the page reads of a spec file: the consistency of its
// requirements, the answer to each check with a countermodel behind "not
// entailed", the conflicting requirements by name and line, and every fault
// at its line (and column, for a formula).

#include "web/Spec_json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

json asked(const std::string& text, bool graphs = true) {
  return json::parse(vorn::web::spec_json(
      text,
      {.with_graphs = graphs, .with_model = true, .with_explanation = graphs}));
}

TEST(Web_spec_json, ConsistencyAndEachCheckWithItsModel) {
  const json out = asked(R"(# a delivery robot and its environment
agents robot, env
safety:    AG !collision
delivery:  <<robot>>F delivered
check reach: <<robot, env>>F delivered
check never:
   <<robot>>G !delivered
)");
  ASSERT_TRUE(out["error"].is_null()) << out["error"];
  EXPECT_EQ(out["agents"], json({"robot", "env"}));
  ASSERT_EQ(out["requirements"].size(), 2u);
  EXPECT_EQ(out["requirements"][1]["name"], "delivery");
  EXPECT_EQ(out["requirements"][1]["line"], 4);
  EXPECT_EQ(out["consistency"]["verdict"], "satisfiable");
  const json& decision = out["consistency"]["decision"];
  EXPECT_FALSE(decision["pretableau"].is_null());
  EXPECT_TRUE(decision["model"]["certified"]);
  EXPECT_EQ(decision["agent_names"], json({"robot", "env"}));
  ASSERT_EQ(out["checks"].size(), 2u);
  EXPECT_EQ(out["checks"][0]["name"], "reach");
  EXPECT_EQ(out["checks"][0]["verdict"], "entailed");
  EXPECT_TRUE(out["checks"][0]["decision"]["model"].is_null());
  const json& never = out["checks"][1];
  EXPECT_EQ(never["verdict"], "not entailed");
  EXPECT_EQ(never["line"], 6);
  EXPECT_EQ(never["last_line"], 7);
  // The countermodel, where the property fails, is certified; no graphs.
  EXPECT_TRUE(never["decision"]["model"]["certified"]);
  EXPECT_TRUE(never["decision"]["pretableau"].is_null());
  EXPECT_TRUE(out["core"].is_null());
}

TEST(Web_spec_json, TheCoreOfInconsistentRequirementsByName) {
  const json out = asked(R"(agents robot
keep:   <<robot>>G p
free:   q
reach:  <<>>F !p
)",
                         false);
  ASSERT_TRUE(out["error"].is_null()) << out["error"];
  EXPECT_EQ(out["consistency"]["verdict"], "unsatisfiable");
  ASSERT_EQ(out["core"].size(), 2u) << out["core"];
  EXPECT_EQ(out["core"][0]["name"], "keep");
  EXPECT_EQ(out["core"][0]["line"], 2);
  EXPECT_EQ(out["core"][1]["name"], "reach");
  EXPECT_EQ(out["core"][1]["text"], "<<>>F !p");
  EXPECT_TRUE(out["core_problem"].is_null());
}

// Without an agents line, the agents are those that occur in the whole
// spec: leaving out the one requirement that names agent 2 must not
// make agent 1 decide alone, over which c and d conflict.
TEST(Web_spec_json, TheCoreKeepsTheAgentsOfTheWholeSpec) {
  const json out =
      asked("a: <<2>>X q\nb: <<>>X ~q\nc: ~<<1>>X p\nd: ~<<1>>X ~p\n", false);
  ASSERT_TRUE(out["error"].is_null()) << out["error"];
  EXPECT_EQ(out["consistency"]["verdict"], "unsatisfiable");
  ASSERT_TRUE(out["core"].is_array()) << out["core_problem"];
  ASSERT_EQ(out["core"].size(), 2u) << out["core"];
  EXPECT_EQ(out["core"][0]["name"], "a");
  EXPECT_EQ(out["core"][1]["name"], "b");
}

TEST(Web_spec_json, FaultsAtTheirLineAndColumn) {
  struct fault {
    const char* text;
    json line;
    json column;
    const char* message;
  };
  for (const fault& f : std::initializer_list<fault>{
           {"agents robot\nok: p\nbad:  <<robto>>X p\n", 3, 9,
            "unknown agent 'robto' at line 3, column 9"},
           {"ok: p\ncheck later: p &\n   \n", 2, 17,
            "expected a formula after '&' at line 2, column 17"},
           {"  p\n", 1, nullptr, nullptr},
           {"ok: <<1>>X p\nnamed: <<robot>>X q\n", 2, 10, nullptr},
           {"agents robot, robot\nok: p\n", 1, nullptr,
            "agent 'robot' declared twice at line 1"}}) {
    SCOPED_TRACE(f.text);
    const json out = asked(f.text);
    ASSERT_FALSE(out["error"].is_null());
    EXPECT_EQ(out["error"]["kind"], "reading");
    EXPECT_EQ(out["error"]["line"], f.line);
    EXPECT_EQ(out["error"]["column"], f.column);
    if (f.message) {
      EXPECT_EQ(out["error"]["message"], f.message);
    }
    EXPECT_TRUE(out["consistency"].is_null());
    EXPECT_TRUE(out["checks"].empty());
  }
}

} // namespace
