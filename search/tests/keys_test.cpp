#include "search/keys.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace tessaly::search {
namespace {

TEST(HitKey, ComposesAndReadsBackTheDocumentedExample) {
  const std::string key = HitKey("Project1", "Module1", host::FindRange{12, 5, 12, 9});
  EXPECT_EQ(key, "keyProject1/Module1/12/5/12/9");
  const HitKeyFields fields = ReadHitKey(key);
  EXPECT_EQ(fields.project, "Project1");
  EXPECT_EQ(fields.component, "Module1");
  EXPECT_EQ(fields.position, (host::FindRange{12, 5, 12, 9}));
}

TEST(HitKey, RoundTripsNamesWithSpacesDigitsAndNonAsciiLetters) {
  struct Case {
    std::string project;
    std::string component;
    host::FindRange position;
  };
  const Case cases[] = {
      {"My Project", "Form 1", {1, 1, 1, 2}},
      {"Project2", "Module10", {100000, 250, 100000, 260}},
      {"Prøjekt", "Módulo_Ä", {3, 7, 3, 8}},
      {"項目", "モジュール", {2147483647, 1, 2147483647, 2}},
  };
  for (const Case& c : cases) {
    const std::string key = HitKey(c.project, c.component, c.position);
    const HitKeyFields fields = ReadHitKey(key);
    EXPECT_EQ(fields.project, c.project) << key;
    EXPECT_EQ(fields.component, c.component) << key;
    EXPECT_EQ(fields.position, c.position) << key;
  }
}

TEST(Keys, ComposeByTheGrammar) {
  EXPECT_EQ(ProjectKey("Project1"), "keyProject1");
  EXPECT_EQ(GroupKey("Project1", 0), "keyGroupProject1/0");
  EXPECT_EQ(GroupKey("Project1", 7), "keyGroupProject1/7");
  EXPECT_EQ(ComponentKey("Project1", "Form1"), "keyProject1/Form1");
  EXPECT_EQ(ProcedureKey(ComponentKey("Project1", "Form1"), "Form_Load"),
            "keyProject1/Form1/Form_Load");
}

TEST(HitKey, IgnoresFieldsAfterTheSixth) {
  const HitKeyFields fields = ReadHitKey("keyP/C/1/2/3/4/extra/more");
  EXPECT_EQ(fields.position, (host::FindRange{1, 2, 3, 4}));
}

TEST(HitKey, RefusesKeysThatAreNoHitKeys) {
  const char* const malformed[] = {
      "keyProject1",               // a project key
      "keyProject1/Module1",       // a component key
      "keyP/C/1/2/3",              // five fields
      "keyP/C/1/x/3/4",            // not a number
      "keyP/C/1/2/3/99999999999",  // beyond 32 bits
      "keyP/C/1/2//4",             // empty field
      "",                          // nothing at all
  };
  for (const char* key : malformed) {
    EXPECT_THROW(ReadHitKey(key), base::Error) << key;
  }
}

}  // namespace
}  // namespace tessaly::search
