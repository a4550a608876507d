// The conflicting part of an unsatisfiable text: deletion in input order,
// cores known by hand, each checked to be unsatisfiable and minimal by
// deciding it whole and less each of its conjuncts.

#include "embed/Vorn_embed.hpp"
#include "questions/Unsat_core.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace vorn::questions;
namespace embed = vorn::embed;

// Deletion with a made-up verdict: unsatisfiable exactly when the kept
// conjuncts include one of the given groups.
struct group_oracle {
  std::vector<std::vector<std::size_t>> conflicts;
  std::vector<std::vector<std::size_t>> trials; // every set asked about

  std::optional<bool> operator()(const std::vector<std::size_t>& kept) {
    trials.push_back(kept);
    return std::any_of(conflicts.begin(), conflicts.end(), [&](const auto& g) {
      return std::includes(kept.begin(), kept.end(), g.begin(), g.end());
    });
  }
};

TEST(Unsat_core, DeletionLeavesOutEachConjunctInInputOrder) {
  using list = std::vector<std::size_t>;
  struct Case {
    const char* what;
    std::size_t count;
    std::vector<list> conflicts;
    list core;
    std::vector<list> trials;
  };
  const Case cases[] = {
      {"the first conflict met in the order is dropped", 4, {{0, 1}, {2, 3}},
       {2, 3}, {{1, 2, 3}, {2, 3}, {3}, {2}}},
      {"a conjunct in every conflict stays", 4, {{0, 1}, {0, 2}}, {0, 2},
       {{1, 2, 3}, {0, 2, 3}, {0, 3}, {0, 2}}},
      {"every conjunct needed", 3, {{0, 1, 2}}, {0, 1, 2},
       {{1, 2}, {0, 2}, {0, 1}}},
      {"one conjunct alone conflicts", 3, {{1}}, {1}, {{1, 2}, {2}, {1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    group_oracle oracle{c.conflicts, {}};
    std::string problem;
    auto core = deletion_core(
        c.count,
        [&](const list& kept, std::string&) { return oracle(kept); }, problem);
    ASSERT_TRUE(core);
    EXPECT_EQ(*core, c.core);
    EXPECT_EQ(oracle.trials, c.trials);
    EXPECT_EQ(problem, "");
  }
}

TEST(Unsat_core, UndecidedTrialStopsTheSearch) {
  std::string problem;
  std::size_t calls = 0;
  auto core = deletion_core(
      3,
      [&](const std::vector<std::size_t>&,
          std::string& why) -> std::optional<bool> {
        if (++calls == 2) {
          why = "out of memory";
          return std::nullopt;
        }
        return true;
      },
      problem);
  EXPECT_FALSE(core);
  EXPECT_EQ(calls, 2u);
  EXPECT_EQ(problem, "out of memory");
}

// Both engines search, when the build has the fast one.
std::vector<embed::engine> engines() {
  if (embed::fast_engine_available())
    return {embed::engine::exact, embed::engine::fast};
  return {embed::engine::exact};
}

embed::decide_options options_for(embed::engine e) {
  embed::decide_options o;
  o.which = e;
  return o;
}

// The verdict of the exact engine on the given conjuncts of a text.
embed::verdict verdict_of(const std::string& text,
                          const std::vector<column_span>& spans) {
  std::string list;
  for (const column_span& s : spans)
    list += (list.empty() ? "" : " ; ") + std::string(text_of(text, s));
  return embed::decide(list).outcome;
}

std::vector<std::string> texts_of(const std::string& text,
                                  const std::vector<column_span>& spans) {
  std::vector<std::string> out;
  for (const column_span& s : spans)
    out.emplace_back(text_of(text, s));
  return out;
}

TEST(Unsat_core, CoresKnownByHandAreUnsatisfiableAndMinimal) {
  struct Case {
    std::string text;
    std::vector<column_span> core;
    std::vector<std::string> written; // the texts at those columns
  };
  const Case cases[] = {
      {"p ; q ; ~p", {{1, 1}, {9, 10}}, {"p", "~p"}},
      {"<<1>>G p ; r ; <<2>>F ~p", {{1, 8}, {16, 24}},
       {"<<1>>G p", "<<2>>F ~p"}},
      // Two conflicts: deletion in input order drops the first.
      {"p ; ~p ; q ; ~q", {{10, 10}, {14, 15}}, {"q", "~q"}},
      // Written twice: the later one is kept.
      {"p ; p ; ~p", {{5, 5}, {9, 10}}, {"p", "~p"}},
      {"p /\\ ~p", {{1, 1}, {6, 7}}, {"p", "~p"}},
      {"(p /\\ q) /\\ (r \\/ s) ; ~q", {{7, 7}, {24, 25}}, {"q", "~q"}},
      // Three needed, one not.
      {"p \\/ q ; r ; ~p ; ~q", {{1, 6}, {14, 15}, {19, 20}},
       {"p \\/ q", "~p", "~q"}},
      // The grand coalition forces p next, where it must stay false.
      {"q ; <<1,2>>X p /\\ <<>>G ~p", {{5, 14}, {19, 26}},
       {"<<1,2>>X p", "<<>>G ~p"}},
      // Each agent keeps one proposition false for ever; together they make
      // the disjunction false next: all three are needed.
      {"<<1>>G ~p ; <<2>>G ~q ; <<>>X (p \\/ q)", {{1, 9}, {13, 21}, {25, 38}},
       {"<<1>>G ~p", "<<2>>G ~q", "<<>>X (p \\/ q)"}},
      // Leaving out <<2>>X q would leave agent 1 alone, for whom the last
      // two clash: every trial keeps the agents of the whole text.
      {"<<2>>X q /\\ <<>>X ~q /\\ ~<<1>>X p /\\ ~<<1>>X ~p", {{1, 8}, {13, 20}},
       {"<<2>>X q", "<<>>X ~q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(embed::decide(c.text).outcome, embed::verdict::unsatisfiable);
    for (embed::engine e : engines()) {
      SCOPED_TRACE(embed::engine_name(e));
      const core_search found = find_core(c.text, options_for(e));
      EXPECT_EQ(found.problem, "");
      ASSERT_TRUE(found.core);
      EXPECT_EQ(*found.core, c.core);
      EXPECT_EQ(texts_of(c.text, *found.core), c.written);
      EXPECT_GE(found.seconds, 0);
    }
    // Unsatisfiable, and satisfiable with any one conjunct left out.
    EXPECT_EQ(verdict_of(c.text, c.core), embed::verdict::unsatisfiable);
    for (std::size_t i = 0; i < c.core.size(); ++i) {
      std::vector<column_span> less = c.core;
      less.erase(less.begin() + static_cast<std::ptrdiff_t>(i));
      if (!less.empty()) {
        EXPECT_EQ(verdict_of(c.text, less), embed::verdict::satisfiable)
            << "without " << c.written[i];
      }
    }
  }
}

// A text of the extended language is cut at its own spellings of the
// conjunction, and its named agents are kept in every trial.
TEST(Unsat_core, TextsOfTheExtendedLanguage) {
  embed::decide_options o = options_for(core_engine());
  o.syntax = embed::language::extended;
  const std::string text = "<<env>>X q & AX !q & !<<robot>>X p & !<<robot>>X !p";
  const core_search found = find_core(text, o);
  EXPECT_EQ(found.problem, "");
  ASSERT_TRUE(found.core);
  EXPECT_EQ(texts_of(text, *found.core),
            (std::vector<std::string>{"<<env>>X q", "AX !q"}));
}

TEST(Unsat_core, OneConjunctHasNoCore) {
  for (const char* text : {"~(p -> p)", "(p /\\ ~p) \\/ (q /\\ ~q)",
                           "<<1>>G (p /\\ <<2>>X ~p)", "((~(p \\/ ~p)))"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(embed::decide(text).outcome, embed::verdict::unsatisfiable);
    for (embed::engine e : engines()) {
      const core_search found = find_core(text, options_for(e));
      EXPECT_FALSE(found.core);
      EXPECT_EQ(found.problem, "");
    }
  }
}

// A text that cannot be read has no core, and the search says why in vorn's
// words.
TEST(Unsat_core, AnUnreadableTextHasNoCoreAndSaysWhy) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"p /\\ ~p /\\ $",
       "a problem has occurred during lexing. Please check your formula."},
      {"p /\\ ~p /\\",
       "a problem has occurred during parsing. Please check your formula."},
      {"p /\\ <<4611686018427387904>>Xp", "an unexpected error has occurred."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const core_search found = find_core(c.text, options_for(embed::engine::exact));
    EXPECT_FALSE(found.core);
    EXPECT_EQ(found.problem, c.problem);
  }
}

TEST(Unsat_core, SpansOutsideTheTextGiveNoText) {
  EXPECT_EQ(text_of("p /\\ q", {6, 6}), "q");
  EXPECT_EQ(text_of("p /\\ q", {1, 6}), "p /\\ q");
  EXPECT_EQ(text_of("p /\\ q", {6, 7}), "");
  EXPECT_EQ(text_of("p /\\ q", {0, 1}), "");
  EXPECT_EQ(text_of("p /\\ q", {3, 2}), "");
}

} // namespace
